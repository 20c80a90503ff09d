#!/bin/bash
# A release done as BUILDING.md says, in a scratch copy of the source: a new
# entry at the top of CHANGELOG.md, and nothing else.  Every package then
# names the new version alone, and the manual pages carry the new date.
#
# usage: version_bump.sh SOURCE GENERATOR [TOOLCHAIN]
set -u
source=$1 generator=$2 toolchain=${3:-}
version=9.8.7 date=2031-02-03
here=$(cd "$(dirname "$0")" && pwd)

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-bump.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

mkdir "$work/src"
(cd "$source" && find . -mindepth 1 -maxdepth 1 ! -name .git ! -name 'build*' -print0 |
	xargs -0 cp -a -t "$work/src") || fail "cannot copy the source"
sed -i "0,/^## /s//## $version ($date)\n\n- A scratch release.\n\n&/" "$work/src/CHANGELOG.md"
head -n 8 "$work/src/CHANGELOG.md"

options=(-DBUILD_TESTING=OFF)
[ -z "$toolchain" ] || options+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
{ cmake -S "$work/src" -B "$work/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release "${options[@]}" &&
	cmake --build "$work/build"; } >"$work/build.log" 2>&1 ||
	{ cat "$work/build.log" >&2; fail "the build of the bumped copy"; }
# Not a checkout: the release's time is given.
SOURCE_DATE_EPOCH=$(date -u -d "$date" +%s) bash "$work/src/packaging/pack.sh" \
	"$work/build/pack.conf" "$work/out" >"$work/pack.log" 2>&1 ||
	{ cat "$work/pack.log" >&2; fail "packing the bumped copy"; }
cat "$work/pack.log"

kinds=$(cd "$work/out" && ls | sed -n 's/.*\.\(deb\|zip\|tar\.gz\)$/\1/p' | sort -u)
[ -n "$kinds" ] || fail "no package made"
for kind in $kinds; do
	bash "$here/check.sh" versions "$work/out" "$kind" "$version" "$date" || exit 1
done
