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

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
# FIELD of the newest entry of the changelog $1.
field() { dpkg-parsechangelog -l "$1" -S "$2"; }
# The state of a tree: "release X.Y.Z DATE" or "development X.Y.Z".
state() {
	labirynt_changelog "$1/CHANGELOG.md" || return 1
	if [[ $labirynt_version == *+dev ]]; then
		echo "development ${labirynt_version%+dev}"
	else
		echo "release $labirynt_version $labirynt_date"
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
# A scratch tree of the three files that the script writes.
copy() {
	rm -rf "$1"
	mkdir -p "$1/debian"
	cp "$source/CHANGELOG.md" "$1/"
	cp "$source/debian/changelog" "$source/debian/control" "$1/debian/"
}
tree=$work/tree
copy "$tree"
run() { bash "$script" "$@" "$tree" >"$work/said" 2>&1; }
# The versions opened and released come after the one this tree is at,
# whatever it is: its newest release X.Y.Z, then X.Y.Z+1 and X.Y.Z+2.
read -r _ current _ < <(state "$tree")
IFS=. read -r major minor patch <<<"$current"
next=$major.$minor.$((patch + 1)) after=$major.$minor.$((patch + 2))
# A release tree opens the next version first, as after its release.
if [ "$(state "$tree" | cut -d' ' -f1)" = release ]; then
	SOURCE_DATE_EPOCH=1900000000 run open "$next" || { cat "$work/said" >&2; fail "open $next"; }
	follows "$tree"
fi
cp -r "$tree" "$work/before"
# The three files are as they were before a refused step.
unchanged() {
	local file
	for file in CHANGELOG.md debian/changelog debian/control; do
		cmp -s "$work/before/$file" "$tree/$file" || fail "$1 changed $file"
	done
}

# A release needs its maintainer, and a version after the last.
last=$(state "$tree" | cut -d' ' -f2)
unset DEBFULLNAME DEBEMAIL
run release "$next" && fail "released without DEBFULLNAME and DEBEMAIL"
grep -q 'set DEBFULLNAME and DEBEMAIL' "$work/said" || { cat "$work/said" >&2; fail "no word of the maintainer"; }
unchanged "a release without a maintainer"
DEBFULLNAME="Ann Example" DEBEMAIL=ann@example.net run release "$last" && fail "released $last again"
unchanged "a release of the last version"
echo "ok: refused a release without a maintainer, and one of the last version"

# Names that the fields cannot hold as written are refused before any file
# changes.  DEBFULLNAME|DEBEMAIL
refused=(
	"Ann <Example>|ann@example.net"
	$'Ann\nExample|ann@example.net'
	"Ann Example|ann example@example.net"
	"Ann Example|<ann@example.net>"
	"Ann Example|ann.example.net"
)
for case in "${refused[@]}"; do
	IFS='|' read -r name email <<<"${case//$'\n'/$'\a'}"
	name=${name//$'\a'/$'\n'}
	DEBFULLNAME=$name DEBEMAIL=$email run release "$next" && fail "released with '$name' <$email>"
	grep -q '^changelog: DEB' "$work/said" || { cat "$work/said" >&2; fail "no word of why '$name' <$email> is refused"; }
	unchanged "the refused maintainer '$name' <$email>"
done
echo "ok: refused ${#refused[@]} maintainers that the fields cannot hold, with no file changed"

# Every other name is written as given, into both changelogs and the
# control file.
names=(
	"Zażółć Gęślą & Syn"
	"A/B"
	'Back\slash \1 & \n'
	"O'Neil \"Ann\" | \$HOME; \${name}"
)
for name in "${names[@]}"; do
	rm -rf "$work/named"
	cp -r "$tree" "$work/named"
	DEBFULLNAME=$name DEBEMAIL=z.s-1@example.net SOURCE_DATE_EPOCH=1927670400 \
		bash "$script" release "$next" "$work/named" >"$work/said" 2>&1 ||
		{ cat "$work/said" >&2; fail "release $next by '$name'"; }
	follows "$work/named" >/dev/null
	[ "$(state "$work/named")" = "release $next 2031-02-01" ] || fail "CHANGELOG.md by '$name': $(state "$work/named")"
	[ "$(field "$work/named/debian/changelog" Maintainer)" = "$name <z.s-1@example.net>" ] ||
		fail "'$name': the release's entry is signed by $(field "$work/named/debian/changelog" Maintainer)"
	# ${} is dpkg's escape for a dollar.
	escaped=\$\{\}
	[ "$(grep '^Maintainer:' "$work/named/debian/control")" = "Maintainer: ${name//\$/"$escaped"} <z.s-1@example.net>" ] ||
		fail "'$name': debian/control names $(grep '^Maintainer:' "$work/named/debian/control")"
	# Opening the next version signs it by the maintainer debian/control
	# names, read back as written.
	(unset DEBFULLNAME DEBEMAIL && bash "$script" open "$after" "$work/named") >"$work/said" 2>&1 ||
		{ cat "$work/said" >&2; fail "open $after after the release by '$name'"; }
	[ "$(field "$work/named/debian/changelog" Maintainer)" = "$name <z.s-1@example.net>" ] ||
		fail "'$name': the development entry is signed by $(field "$work/named/debian/changelog" Maintainer)"
	echo "ok: release $next by $name <z.s-1@example.net>, and $after opened by the same"
done

# The release: both files, the development entry replaced, the older
# entries as they were, the maintainer in debian/control.
DEBFULLNAME="Ann Example" DEBEMAIL=ann@example.net SOURCE_DATE_EPOCH=1927670400 run release "$next" ||
	{ cat "$work/said" >&2; fail "release $next"; }
follows "$tree"
[ "$(state "$tree")" = "release $next 2031-02-01" ] || fail "CHANGELOG.md: $(state "$tree")"
[ "$(field "$tree/debian/changelog" Maintainer)" = "Ann Example <ann@example.net>" ] ||
	fail "the release's entry is signed by $(field "$tree/debian/changelog" Maintainer)"
grep -qx 'Maintainer: Ann Example <ann@example.net>' "$tree/debian/control" ||
	fail "debian/control names $(grep '^Maintainer:' "$tree/debian/control")"
older() { sed '1,/^ -- /d' "$1" | sed '1{/^$/d}'; }
cmp -s <(older "$work/before/debian/changelog") <(older "$tree/debian/changelog") ||
	{ diff <(older "$work/before/debian/changelog") <(older "$tree/debian/changelog") >&2; fail "the older entries changed"; }
echo "ok: release $next wrote both changelogs and the maintainer"

# The next version opened: a development entry on top, the release's kept.
cp "$tree/debian/changelog" "$work/released"
SOURCE_DATE_EPOCH=1927670500 run open "$after" || { cat "$work/said" >&2; fail "open $after"; }
follows "$tree"
cmp -s "$work/released" <(older "$tree/debian/changelog") || fail "opening changed the release's entry"
[ "$(field "$tree/debian/changelog" Timestamp)" = 1927670500 ] || fail "the development entry is not dated now"
cp -r "$tree" "$work/before.open" && rm -rf "$work/before" && mv "$work/before.open" "$work/before"
run open "$after" && fail "opened twice"
unchanged "opening twice"
echo "ok: open $after put $next+dev-1 on top, the release's entry unchanged"
