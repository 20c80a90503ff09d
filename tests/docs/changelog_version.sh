#!/bin/bash
# The two readers of CHANGELOG.md's headings, the build's
# (cmake/Version.cmake) and the shell tools' (labirynt_changelog of
# packaging/lib.sh), read each changelog of one table alike: the version
# and the release date, or a refusal.  The build's further names of the
# version (whether it is a release, the installer's version, the Debian
# package's) are held to the table too.  Then the project's own
# CHANGELOG.md, through both.
#
# usage: changelog_version.sh SOURCE CMAKE
set -u
source=$1 cmake=$2
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
status=0
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-changelog-version.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# case|the changelog, as printf's format|what the build makes of it:
# "VERSION DATE RELEASED PRODUCT DEB", or "refused"
cases=(
	"a release|# Changes\n\n## 1.4.0 (2026-12-15)\n\n- A change.\n\n## 1.3.0 (2026-11-01)\n|1.4.0 2026-12-15 ON 1.4.0 1.4.0-1"
	"between releases|# Changes\n\n## Unreleased\n\n- A change.\n\n### On Linux\n\n## 1.4.0 (2026-12-15)\n|1.4.0+dev 2026-12-15 OFF 1.4.0.1 1.4.0+dev-1"
	"saved with CR LF|# Changes\r\n\r\n## Unreleased\r\n\r\n## 2.10.255 (2027-01-31)\r\n|2.10.255+dev 2027-01-31 OFF 2.10.255.1 2.10.255+dev-1"
	"no newline at the end|## 0.1.0 (2026-01-02)|0.1.0 2026-01-02 ON 0.1.0 0.1.0-1"
	"a subheading is no heading|### Unreleased\n\n## 1.0.0 (2026-01-02)\n|1.0.0 2026-01-02 ON 1.0.0 1.0.0-1"
	"only Unreleased|# Changes\n\n## Unreleased\n\n- A change.\n|refused"
	"no heading|# Changes\n\n- A change.\n|refused"
	"a version of two numbers|## 1.4 (2026-12-15)\n|refused"
	"a date out of form|## Unreleased\n\n## 1.4.0 (15.12.2026)\n|refused"
	"no date|## 1.4.0\n|refused"
	"a space after Unreleased|## Unreleased \n\n## 1.4.0 (2026-12-15)\n|refused"
	"another newest heading|## Next\n\n## 1.4.0 (2026-12-15)\n|refused"
	"a word after the date|## 1.4.0 (2026-12-15) beta\n|refused"
)
for entry in "${cases[@]}"; do
	IFS='|' read -r name text expected <<<"$entry"
	file=$work/CHANGELOG.md
	# shellcheck disable=SC2059 # the table's text is the format
	printf "$text" >"$file"
	if ! built=$("$cmake" -D "CHANGELOG=$file" -P "$source/tests/docs/changelog_version.cmake" 2>&1); then
		# In words of its own, naming the file.
		[[ $built == *"$file:"* ]] || fail_later "$name: the build refused without saying why: $built"
		built=refused
	fi
	if labirynt_changelog "$file" 2>"$work/said"; then
		read_by_tools="$labirynt_version $labirynt_date"
	else
		read_by_tools=refused
		[ -s "$work/said" ] || fail_later "$name: labirynt_changelog refused without saying why"
	fi
	[ "$built" = "$expected" ] || fail_later "$name: the build reads '$built', not '$expected'"
	read -r version date _ <<<"$expected"
	[ "$read_by_tools" = "$version${date:+ $date}" ] ||
		fail_later "$name: labirynt_changelog reads '$read_by_tools', not '$version${date:+ $date}'"
	[ "$status" -ne 0 ] || echo "ok: $name: $expected"
done

# The project's own changelog: both readers agree on it.
built=$("$cmake" -D "CHANGELOG=$source/CHANGELOG.md" -P "$source/tests/docs/changelog_version.cmake" 2>&1) ||
	fail_later "the build cannot read CHANGELOG.md: $built"
labirynt_changelog "$source/CHANGELOG.md" || fail_later "labirynt_changelog cannot read CHANGELOG.md"
[[ $built == "$labirynt_version $labirynt_date "* ]] ||
	fail_later "CHANGELOG.md: the build reads '$built', labirynt_changelog '$labirynt_version $labirynt_date'"
[ "$status" -ne 0 ] || echo "ok: CHANGELOG.md: $built"
exit $status
