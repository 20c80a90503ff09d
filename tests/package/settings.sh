#!/bin/bash
# Packing settings are data: a maintainer with quotes, a dollar and a
# backslash reaches the Debian package unchanged, from the CMake setting
# through pack.conf and Debian's tools.  The Debian changelog made from
# CHANGELOG.md: a release's leaves "## Unreleased" out, a development
# version's entry is that section, and a CHANGELOG whose newest release is
# not the package's version stops the packing.
#
# usage: settings.sh SOURCE GENERATOR PACK_CONF
set -u
source=$1 generator=$2 conf=$3
maintainer='Jan O'"'"'Brien "Kuba" $HOME ${HOME} \n <jan@example.org>'
export SOURCE_DATE_EPOCH=1800000000

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-settings.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# CMake writes the value as it stands.
cmake -S "$source" -B "$work/configured" -G "$generator" -DBUILD_TESTING=OFF \
	-DLABIRYNT_MAINTAINER="$maintainer" >"$work/configure.log" 2>&1 ||
	{ cat "$work/configure.log" >&2; fail "configure"; }
written=$(sed -n 's/^maintainer=//p' "$work/configured/pack.conf")
[ "$written" = "$maintainer" ] || fail "pack.conf holds '$written'"

# The packing passes it on to the package and its changelog.
sed -e "s|^maintainer=.*|maintainer=$(sed 's/[\\&|]/\\&/g' <<<"$maintainer")|" "$conf" >"$work/pack.conf"
bash "$source/packaging/pack.sh" "$work/pack.conf" "$work/out" >"$work/pack.log" 2>&1 ||
	{ cat "$work/pack.log" >&2; fail "pack.sh"; }
deb=$(ls "$work"/out/*.deb)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
	fail "the package's Maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/labirynt/changelog.gz |
	gunzip >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" >"$work/parsed" || fail "dpkg-parsechangelog"
grep -qxF "Maintainer: $maintainer" "$work/parsed" || fail "the changelog's maintainer differs"
echo "ok: maintainer $maintainer"

# The same releases, then with changes since the last of them.
sed '/^## Unreleased$/,/^## [0-9]/{/^## [0-9]/!d}' "$source/CHANGELOG.md" >"$work/released.md"
release=$(sed -n 's/^## \([0-9.]*\) (.*/\1/p' "$work/released.md" | head -n 1)
{
	sed '/^## /,$d' "$work/released.md"
	printf '## Unreleased\n\n- Not in any release yet.\n\n### On Linux\n\n- On Linux alone.\n\n'
	printf '### On Windows\n\n- On Windows alone.\n\n### For builders\n\n- For builders alone.\n\n'
	sed -n '/^## /,$p' "$work/released.md"
} >"$work/unreleased.md"
# Just after a release: the heading, no items yet.
sed '0,/^## [0-9]/s/^## [0-9]/## Unreleased\n\n&/' "$work/released.md" >"$work/empty.md"
# usage: newest CHANGELOG VERSION: the newest entry of the Debian changelog
newest() {
	bash "$source/packaging/changelog.sh" "$1" labirynt "$2" "$maintainer" >"$work/debian" ||
		fail "changelog.sh $1 $2"
	dpkg-parsechangelog -l "$work/debian" -S Version || fail "dpkg-parsechangelog"
	dpkg-parsechangelog -l "$work/debian" -S Changes >"$work/changes"
}
for case in "released.md $release" "unreleased.md $release" "unreleased.md $release+dev" \
	"empty.md $release+dev"; do
	read -r file version <<<"$case"
	[ "$(newest "$work/$file" "$version")" = "$version" ] ||
		fail "$file as $version: the newest entry is not $version"
	if [ "$file" = empty.md ]; then
		grep -q 'Development version' "$work/changes" || fail "$file as $version has no item"
	elif [ "$version" = "$release+dev" ]; then
		grep -q 'Not in any release yet' "$work/changes" || fail "$file as $version lacks the changes"
		grep -q 'On Linux alone' "$work/changes" || fail "$file as $version lacks the Linux changes"
		! grep -q -e 'On Windows alone' -e 'For builders alone' "$work/changes" ||
			fail "$file as $version holds the notes for Windows or for builders"
	else
		! grep -q -e '(Unreleased)' -e 'Not in any release' -e '^## ' "$work/debian" ||
			fail "$file as $version holds the unreleased section"
	fi
	echo "ok: $file as $version"
done

# A CHANGELOG without an entry for the version.
if bash "$source/packaging/changelog.sh" "$work/released.md" labirynt 0.0.1 "$maintainer" \
	>/dev/null 2>"$work/refused"; then
	fail "made a changelog for 0.0.1, which CHANGELOG.md does not have"
fi
grep -q "the newest release is $release, the package 0.0.1" "$work/refused" ||
	{ cat "$work/refused" >&2; fail "no message naming the versions"; }
echo "ok: refused a CHANGELOG without 0.0.1"
