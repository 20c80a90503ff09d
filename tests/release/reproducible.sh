#!/bin/bash
# Builds the release a second time, the way a distributor does: from the
# release's own source archive, unpacked in another folder, without git,
# at a later time.  Every package it makes must equal, byte for byte, the
# one the release workflow made; any byte that depends on the folder, the
# time or the checkout shows up as a difference.  The record of the build
# (.buildinfo) must be the same but for the date it was written.
#
# usage: tests/release/reproducible.sh WORKFLOW
#   WORKFLOW  a release workflow (release, release-windows, release-arm64,
#             release-arm32), run before
#
# Run in an unpacked source archive, where the release workflow made no
# source archive, the tree itself is that archive's content: it is copied
# instead, build folders aside.
set -euo pipefail
workflow=${1:?usage: reproducible.sh release|release-windows|release-arm64|release-arm32}
top=$(cd "$(dirname "$0")/../.." && pwd)
build=build/$workflow
first=$top/$build/packages
if [ ! -f "$first/SHA256SUMS" ]; then
	echo "reproducible.sh: no $build/packages; run cmake --workflow --preset $workflow first" >&2
	exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
elsewhere=$work/somewhere/else
mkdir -p "$elsewhere"
archive=$(cd "$first" && ls | grep -- '-source\.tar\.gz$' || true)
if [ -n "$archive" ]; then
	if [ -n "$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
		echo "reproducible.sh: warning: uncommitted changes are not in the source archive" >&2
	fi
	tar -xzf "$first/$archive" -C "$elsewhere"
	tree=$elsewhere/${archive%-source.tar.gz}
	echo "source: $archive"
else
	tree=$elsewhere/labirynt
	mkdir "$tree"
	tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
	echo "source: a copy of $top"
fi
[ ! -e "$tree/.git" ] || { echo "FAIL: $tree is a git checkout" >&2 && exit 1; }

# No git, whatever the system has: any use of it fails the build.
mkdir "$work/no-git"
printf '#!/bin/sh\necho "git is not to be used here: $*" >&2\nexit 127\n' >"$work/no-git/git"
chmod +x "$work/no-git/git"
# The time must come from the release, never from the caller or the clock.
unset SOURCE_DATE_EPOCH
# Its packages; the tests ran in the first build.
(cd "$tree" && export PATH=$work/no-git:$PATH &&
	cmake --preset "$workflow" && cmake --build --preset "$workflow") \
	>"$work/build.log" 2>&1 || {
	cat "$work/build.log" >&2
	echo "FAIL: the build from the source archive failed" >&2
	exit 1
}
second=$tree/$build/packages

status=0
for dir in "$first" "$second"; do
	bash "$top/tests/package/check.sh" checksums "$dir" >/dev/null || status=1
done
# The second build makes every package but the source archive, its input.
made=$(cd "$second" && ls)
expected=$(cd "$first" && ls | grep -vxF -- "$archive")
if [ "$made" != "$expected" ]; then
	echo "FAIL: the two builds made different files:" >&2
	diff <(echo "$expected") <(echo "$made") >&2 || true
	exit 1
fi
# SHA256SUMS lists the same packages, the source archive and the record
# aside.
if [ -n "$(grep -v '\.buildinfo$' "$second/SHA256SUMS" | grep -vxFf "$first/SHA256SUMS")" ]; then
	echo "FAIL: the checksums differ:" >&2
	diff "$first/SHA256SUMS" "$second/SHA256SUMS" >&2 || true
	status=1
fi
# The record, as written: only the time of writing may differ.
undated() { grep -v '^Build-Date: ' "$1"; }
for file in $(grep '\.buildinfo$' <<<"$made"); do
	if cmp -s <(undated "$first/$file") <(undated "$second/$file"); then
		echo "identical but for Build-Date: $file"
	else
		echo "FAIL: $file differs between $first and $second" >&2
		diff "$first/$file" "$second/$file" >&2 || true
		status=1
	fi
done
for file in $(grep -vx -e SHA256SUMS -e '.*\.buildinfo' <<<"$made"); do
	if cmp -s "$first/$file" "$second/$file"; then
		echo "identical: $file ($(stat -c %s "$first/$file") bytes)"
	else
		echo "FAIL: $file differs between $first and $second" >&2
		cmp "$first/$file" "$second/$file" >&2 || true
		diff "$first/$file" "$second/$file" >&2 2>/dev/null | head -n 20 || true
		status=1
	fi
done
exit $status
