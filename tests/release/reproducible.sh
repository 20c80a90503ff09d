#!/bin/bash
# Builds the release a second time, from a clone in another folder and at a
# later time, and compares it file for file with the one the release
# workflow made.  Any byte that depends on where or when it was built shows
# up as a difference.
#
# usage: tests/release/reproducible.sh release|release-windows
#   (after cmake --workflow --preset release, or release-windows)
set -euo pipefail
workflow=${1:?usage: reproducible.sh release|release-windows}
top=$(cd "$(dirname "$0")/../.." && pwd)
case $workflow in
release) preset=default build=build ;;
release-windows) preset=windows build=build-windows ;;
*)
	echo "reproducible.sh: unknown workflow $workflow" >&2
	exit 2
	;;
esac

first=$top/$build/packages
if [ ! -f "$first/SHA256SUMS" ]; then
	echo "reproducible.sh: no $build/packages; run cmake --workflow --preset $workflow first" >&2
	exit 2
fi
if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
	echo "reproducible.sh: warning: uncommitted changes are not in the clone" >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone=$work/somewhere/else/labirynt
git clone -q "$top" "$clone"
# The time must come from the commit, never from the caller.
unset SOURCE_DATE_EPOCH
(cd "$clone" && cmake --preset "$preset" && cmake --build --preset "$workflow") \
	>"$work/build.log" 2>&1 || {
	cat "$work/build.log" >&2
	echo "FAIL: the second build failed" >&2
	exit 1
}
second=$clone/$build/packages

status=0
for dir in "$first" "$second"; do
	bash "$top/tests/package/check.sh" checksums "$dir" >/dev/null || status=1
done
if [ "$(cd "$first" && ls)" != "$(cd "$second" && ls)" ]; then
	echo "FAIL: the two builds made different files:" >&2
	diff <(cd "$first" && ls) <(cd "$second" && ls) >&2 || true
	exit 1
fi
for file in $(cd "$first" && ls); do
	if cmp -s "$first/$file" "$second/$file"; then
		echo "identical: $file ($(stat -c %s "$first/$file") bytes)"
	else
		echo "FAIL: $file differs between $first and $second" >&2
		cmp "$first/$file" "$second/$file" >&2 || true
		status=1
	fi
done
exit $status
