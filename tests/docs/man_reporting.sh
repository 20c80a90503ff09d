#!/bin/bash
# Both manual pages, written by cmake/man.cmake for each way a program
# comes to its user, as man shows them: a package of Debian's archive sends
# a problem to Debian's bug tracker through reportbug, the project's own
# builds to the maintainer they name, exactly as written, and a build that
# knows no one names no address at all.  The page of each way is also
# checked by tests/lint/man_render.sh.
#
# usage: man_reporting.sh SOURCE CMAKE
# Without man it says so and exits 77 (skipped).
set -u
source=$1 cmake=$2
if ! command -v man >/dev/null; then
	echo "SKIPPED: the pages as man shows them, for want of man (apt-get install man-db)"
	exit 77
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-reporting.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

# way|maintainer given|what the section must say, its lines joined, or -
# for no section
cases=(
	"reportbug||reportbug labirynt"
	"maintainer|Zażółć Gęślą & Syn <zazolc-syn@example.net>|Zażółć Gęślą & Syn <zazolc-syn@example.net>"
	"maintainer|A/B <a-b@example.org>|A/B <a-b@example.org>"
	'maintainer|Back\slash <back\slash@example.com>|Back\slash <back\slash@example.com>'
	"maintainer||-"
	"none||-"
)
# The section's heading in each page.
declare -A heading=([labirynt.1]="REPORTING BUGS" [labirynt.pl.1]="ZGŁASZANIE BŁĘDÓW")
n=0 rendered=" "
for case in "${cases[@]}"; do
	IFS='|' read -r way maintainer says <<<"$case"
	n=$((n + 1)) key=$way
	[ "$says" != - ] || key+=:none
	for page in labirynt.1 labirynt.pl.1; do
		what="$page, $way${maintainer:+ ($maintainer)}"
		out=$work/$n.$page
		"$cmake" -D "IN=$source/man/$page.in" -D "OUT=$out" -D "REPORTS=$way" \
			-D "MAINTAINER=$maintainer" -D VERSION=9.9.9 -D DATE=2031-02-01 \
			-D EXAMPLES=/usr/share/doc/labirynt/examples -P "$source/cmake/man.cmake" ||
			{ fail_later "$what: man.cmake failed" && continue; }
		shown=$(MANWIDTH=80 man -l "$out" 2>/dev/null)
		section=$(awk -v h="${heading[$page]}" '$0 == h { on = 1; next } /^[^ ]/ { on = 0 } on' <<<"$shown" |
			tr -s ' \n' '  ')
		if [ "$says" = - ]; then
			[ -z "$section" ] || fail_later "$what: a section where none belongs: $section"
			! grep -q '@' <<<"$shown" || fail_later "$what: names an address: $(grep '@' <<<"$shown")"
		else
			[[ $section == *"$says"* ]] || fail_later "$what: the section does not say '$says': $section"
			if [ "$way" = reportbug ]; then
				! grep -q '@' <<<"$shown" || fail_later "$what: names an address: $(grep '@' <<<"$shown")"
			else
				! grep -q reportbug <<<"$shown" || fail_later "$what: sends to reportbug"
			fi
		fi
		# The whole page at each width, once for each way and section.
		if [[ $rendered != *" $key "* ]]; then
			bash "$source/tests/lint/man_render.sh" --block "$source/examples/labirynt.txt" "$out" \
				>/dev/null || fail_later "$what: man_render.sh"
		fi
	done
	rendered+=" $key "
	[ "$status" -ne 0 ] || echo "ok: $way${maintainer:+ ($maintainer)}: ${says/#-/no section}"
done
# A way the pages do not know stops the build.
"$cmake" -D "IN=$source/man/labirynt.1.in" -D "OUT=$work/bad" -D REPORTS=mail -D VERSION=9.9.9 \
	-D DATE=2031-02-01 -D EXAMPLES=/x -P "$source/cmake/man.cmake" >/dev/null 2>&1 &&
	fail_later "man.cmake wrote a page for the way 'mail'"
exit $status
