#!/bin/bash
# debian/changelog follows CHANGELOG.md, on a development tree and on a
# release commit alike: its newest entry is the upstream version that
# CHANGELOG.md gives, with Debian revision 1, UNRELEASED between releases
# and for unstable, dated the release's day, in a release.  Then, in a
# scratch copy, packaging/changelog.sh makes a release and opens the next
# version, as the release command runs it, and refuses what it must.
#
# usage: debian_changelog.sh SOURCE
set -u
source=$1
script=$source/packaging/changelog.sh

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
# FIELD of the newest entry of the changelog $1.
field() { dpkg-parsechangelog -l "$1" -S "$2"; }
# The state of a tree: "release X.Y.Z DATE" or "development X.Y.Z".
state() {
	local heading
	heading=$(grep -m 1 '^## ' "$1/CHANGELOG.md")
	if [ "$heading" = "## Unreleased" ]; then
		echo "development $(grep -m 1 -E '^## [0-9]' "$1/CHANGELOG.md" | cut -d' ' -f2)"
	else
		sed -E 's/^## ([0-9.]+) \((.*)\)$/release \1 \2/' <<<"$heading"
	fi
}
# The newest entry of $1/debian/changelog is what CHANGELOG.md says.
follows() {
	local tree=$1 what version date changelog=$1/debian/changelog
	read -r what version date < <(state "$tree")
	# Every entry reads back, newest first.
	dpkg-parsechangelog -l "$changelog" --all -S Version >/dev/null ||
		fail "dpkg-parsechangelog cannot read $changelog"
	case $what in
	development)
		[ "$(field "$changelog" Version)" = "$version+dev-1" ] ||
			fail "CHANGELOG.md is after $version, debian/changelog at $(field "$changelog" Version), not $version+dev-1"
		[ "$(field "$changelog" Distribution)" = UNRELEASED ] ||
			fail "the development entry is for $(field "$changelog" Distribution), not UNRELEASED"
		;;
	release)
		[ "$(field "$changelog" Version)" = "$version-1" ] ||
			fail "CHANGELOG.md is at $version, debian/changelog at $(field "$changelog" Version), not $version-1"
		[ "$(field "$changelog" Distribution)" = unstable ] ||
			fail "the release's entry is for $(field "$changelog" Distribution), not unstable"
		[ "$(date -u -d "@$(field "$changelog" Timestamp)" +%F)" = "$date" ] ||
			fail "the release's entry is not dated $date"
		;;
	*) fail "CHANGELOG.md's newest heading is out of form" ;;
	esac
	echo "ok: $tree: the $what $version, and debian/changelog's $(field "$changelog" Version)" \
		"for $(field "$changelog" Distribution)"
}
follows "$source"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-changelog.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/debian"
cp "$source/CHANGELOG.md" "$tree/"
cp "$source/debian/changelog" "$source/debian/control" "$tree/debian/"
run() { bash "$script" "$@" "$tree" >"$work/said" 2>&1; }
# A release tree opens the next version first, as after its release.
if [ "$(state "$tree" | cut -d' ' -f1)" = release ]; then
	SOURCE_DATE_EPOCH=1900000000 run open 9.8.7 || { cat "$work/said" >&2; fail "open 9.8.7"; }
	follows "$tree"
fi
cp "$tree/debian/changelog" "$work/before"

# A release needs its maintainer, and a version after the last.
last=$(state "$tree" | cut -d' ' -f2)
unset DEBFULLNAME DEBEMAIL
run release 9.8.7 && fail "released without DEBFULLNAME and DEBEMAIL"
grep -q 'set DEBFULLNAME and DEBEMAIL' "$work/said" || { cat "$work/said" >&2; fail "no word of the maintainer"; }
DEBFULLNAME="Ann Example" DEBEMAIL=ann@example.net run release "$last" && fail "released $last again"
cmp -s "$work/before" "$tree/debian/changelog" || fail "a refused release changed debian/changelog"
echo "ok: refused a release without a maintainer, and one of the last version"

# The release: both files, the development entry replaced, the older
# entries as they were, the maintainer in debian/control.
DEBFULLNAME="Ann Example" DEBEMAIL=ann@example.net SOURCE_DATE_EPOCH=1927670400 run release 9.8.7 ||
	{ cat "$work/said" >&2; fail "release 9.8.7"; }
follows "$tree"
[ "$(state "$tree")" = "release 9.8.7 2031-02-01" ] || fail "CHANGELOG.md: $(state "$tree")"
[ "$(field "$tree/debian/changelog" Maintainer)" = "Ann Example <ann@example.net>" ] ||
	fail "the release's entry is signed by $(field "$tree/debian/changelog" Maintainer)"
grep -qx 'Maintainer: Ann Example <ann@example.net>' "$tree/debian/control" ||
	fail "debian/control names $(grep '^Maintainer:' "$tree/debian/control")"
older() { sed '1,/^ -- /d' "$1" | sed '1{/^$/d}'; }
cmp -s <(older "$work/before") <(older "$tree/debian/changelog") ||
	{ diff <(older "$work/before") <(older "$tree/debian/changelog") >&2; fail "the older entries changed"; }
echo "ok: release 9.8.7 wrote both changelogs and the maintainer"

# The next version opened: a development entry on top, the release's kept.
cp "$tree/debian/changelog" "$work/released"
SOURCE_DATE_EPOCH=1927670500 run open 9.9.0 || { cat "$work/said" >&2; fail "open 9.9.0"; }
follows "$tree"
cmp -s "$work/released" <(older "$tree/debian/changelog") || fail "opening changed the release's entry"
[ "$(field "$tree/debian/changelog" Timestamp)" = 1927670500 ] || fail "the development entry is not dated now"
run open 9.9.0 && fail "opened twice"
echo "ok: open 9.9.0 put 9.8.7+dev-1 on top, the release's entry unchanged"
