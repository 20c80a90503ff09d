#!/bin/bash
# debian/changelog is what packaging/changelog.sh makes of CHANGELOG.md, and
# the release steps keep it so: a release's entry holds its items but those
# for builders and for Windows, a development version's entry comes on top,
# every entry once written keeps its time, and a CHANGELOG.md that the file
# has not followed, or a heading out of form, is refused with a message.
#
# usage: debian_changelog.sh SOURCE
set -u
source=$1
generate=$source/packaging/changelog.sh

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
bash "$generate" --check "$source" || fail "debian/changelog does not follow CHANGELOG.md"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-changelog.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# A scratch tree of the files the script reads, with an item in each
# section of a release to come.
mkdir -p "$work/tree/debian"
cp "$source/debian/control" "$source/debian/changelog" "$work/tree/debian/"
sed '/^## Unreleased$/,/^## [0-9]/{/^## [0-9]/!d}' "$source/CHANGELOG.md" >"$work/released.md"
{
	sed '/^## /,$d' "$work/released.md"
	printf '## Unreleased\n\n- For everyone.\n\n### On Linux\n\n- On Linux alone.\n\n'
	printf '### On Windows\n\n- On Windows alone.\n\n### For builders\n\n- For builders alone.\n\n'
	sed -n '/^## /,$p' "$work/released.md"
} >"$work/tree/CHANGELOG.md"
cp "$work/tree/debian/changelog" "$work/before"
# The entries below the newest, times included.
older() { sed '1,/^ -- /d' "$1" | sed '1{/^$/d}'; }
parsed() { dpkg-parsechangelog -l "$work/tree/debian/changelog" "$@"; }

# Items under "## Unreleased" change nothing until a release.
bash "$generate" --check "$work/tree" >/dev/null ||
	fail "a new item under ## Unreleased asks for a new debian/changelog"

# The release: its heading, then the script, as BUILDING.md says.
sed -i 's/^## Unreleased$/## 9.8.7 (2031-02-03)/' "$work/tree/CHANGELOG.md"
bash "$generate" --check "$work/tree" >/dev/null 2>"$work/refused" &&
	fail "--check passed a release that debian/changelog does not have"
grep -q 'run bash packaging/changelog.sh' "$work/refused" ||
	{ cat "$work/refused" >&2; fail "--check did not say what to run"; }
SOURCE_DATE_EPOCH=1927670400 bash "$generate" "$work/tree" || fail "changelog.sh after the release"
[ "$(parsed -S Version)" = 9.8.7 ] || fail "the newest entry is $(parsed -S Version), not 9.8.7"
[ "$(parsed -S Timestamp)" = 1927670400 ] || fail "the release's entry is not dated now"
parsed -S Changes >"$work/changes"
{ grep -q 'For everyone' "$work/changes" && grep -q 'On Linux alone' "$work/changes"; } ||
	fail "the release's entry lacks its items"
! grep -q -e 'On Windows alone' -e 'For builders alone' "$work/changes" ||
	fail "the release's entry holds the notes for Windows or for builders"
# The development entry of the version before gives way to the release;
# the releases before keep their entries, times and all.
cmp -s <(older "$work/before") <(older "$work/tree/debian/changelog") ||
	{ diff <(older "$work/before") <(older "$work/tree/debian/changelog") >&2; fail "the older entries changed"; }
bash "$generate" --check "$work/tree" >/dev/null || fail "--check refused what the script wrote"
echo "ok: a release's entry, dated when written, older entries unchanged"

# The next version opened: a development entry on top, the release's kept.
cp "$work/tree/debian/changelog" "$work/released"
sed -i '0,/^## /s//## Unreleased\n\n&/' "$work/tree/CHANGELOG.md"
SOURCE_DATE_EPOCH=1927670500 bash "$generate" "$work/tree" || fail "changelog.sh after opening"
[ "$(parsed -S Version)" = 9.8.7+dev ] || fail "the newest entry is $(parsed -S Version), not 9.8.7+dev"
cmp -s "$work/released" <(older "$work/tree/debian/changelog") ||
	fail "opening the next version changed the release's entry"
# Written again later, nothing changes: each entry keeps its time.
SOURCE_DATE_EPOCH=1999999999 bash "$generate" "$work/tree" || fail "changelog.sh a second time"
[ "$(parsed -S Timestamp)" = 1927670500 ] || fail "the development entry's time changed"
echo "ok: the development version on top; entries keep their times"

# A heading out of form stops it, naming the line.
sed -i '0,/^## [0-9]/s/^## \([0-9.]*\) (.*)$/## \1 (3 Feb 2031)/' "$work/tree/CHANGELOG.md"
bash "$generate" "$work/tree" 2>"$work/refused" && fail "took a release heading without a date"
grep -q 'CHANGELOG.md:[0-9]*: a release heading is' "$work/refused" ||
	{ cat "$work/refused" >&2; fail "no message naming the line"; }
echo "ok: refused a heading out of form"
