#!/bin/bash
# The manual pages as man shows them on a narrow, a standard and a wide
# terminal, in a UTF-8 locale, as a Polish reader has it.  At each width:
#   - man gives no warning;
#   - no line is wider than the terminal (a listing or a command in an
#     example that does not fit would wrap on screen);
#   - no word is hyphenated (the pages turn hyphenation off, and .EE turns
#     it back on unless HY is 0);
#   - no opening quote („ or “) is followed by a space or the end of its
#     line, and no closing quote (”) follows a space;
#   - "10 x 10" and "10 na 10" are neither split across two lines nor
#     stretched by justification: every one of them stands whole on one
#     line, and a page that has none fails, since then nothing was checked;
#   - every BLOCK file shows, line by line, at one indentation: a maze and
#     the program's listing in an example keep their columns.  Trailing
#     spaces do not count, since man drops them.
#
# usage: man_render.sh [--block FILE]... PAGE...
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

blocks=()
while [ "${1:-}" = --block ]; do
	{ [ $# -ge 2 ] && [ -r "$2" ]; } || {
		echo "usage: man_render.sh [--block FILE]... PAGE..." >&2
		exit 2
	}
	blocks+=("$2")
	shift 2
done
if [ $# -eq 0 ]; then
	echo "usage: man_render.sh [--block FILE]... PAGE..." >&2
	exit 2
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-man.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Whether the lines of $2 (trailing spaces dropped) are consecutive lines
# of $1, each behind the same number of spaces.
shows_block() {
	awk -v block="$2" '
		function rtrim(s) { sub(/[ \t]+$/, "", s); return s }
		BEGIN {
			while ((getline line <block) > 0)
				want[++n] = rtrim(line)
			if (n == 0)
				exit 2
		}
		{ got[++m] = rtrim($0) }
		END {
			for (i = 1; i + n - 1 <= m; i++) {
				lead = length(got[i]) - length(want[1])
				if (lead < 0 || substr(got[i], lead + 1) != want[1])
					continue
				indent = substr(got[i], 1, lead)
				if (indent !~ /^ *$/)
					continue
				for (k = 2; k <= n; k++)
					if (got[i + k - 1] != indent want[k])
						break
				if (k > n)
					exit 0
			}
			exit 1
		}
	' "$1"
}

status=0
for page; do
	for width in 60 80 100; do
		what="$page at $width columns"
		out=$work/out err=$work/err
		MANWIDTH=$width man --warnings -l "$page" >"$out" 2>"$err" || fail_later "$what: man failed"
		if [ -s "$err" ]; then
			fail_later "$what: man warns:"
			sed 's/^/    /' "$err" >&2
		fi
		[ -s "$out" ] || {
			fail_later "$what: nothing shown"
			continue
		}

		n=0
		while IFS= read -r line; do
			n=$((n + 1))
			[ "${#line}" -le "$width" ] || fail_later "$what: line $n is ${#line} wide: $line"
		done <"$out"

		grep -n '‐$' "$out" | sed "s|^|FAIL: $what: hyphenated: |" | grep . >&2 && status=1
		grep -nE '[„“]([[:space:]]|$)' "$out" |
			sed "s|^|FAIL: $what: opening quote before a space: |" | grep . >&2 && status=1
		grep -nE '[[:space:]]”' "$out" |
			sed "s|^|FAIL: $what: closing quote after a space: |" | grep . >&2 && status=1

		# The page as one line, each line's indentation and line end made
		# one space: the phrases found there, against those whole on a line.
		joined=$(tr -s ' \n' '  ' <"$out" | grep -oE '(^|[^0-9])10 (x|na) 10([^0-9]|$)' | wc -l)
		whole=$(grep -oE '(^|[^0-9])10 (x|na) 10([^0-9]|$)' "$out" | wc -l)
		[ "$joined" -gt 0 ] || fail_later "$what: shows no \"10 x 10\" or \"10 na 10\" to check"
		[ "$joined" -eq "$whole" ] ||
			fail_later "$what: $((joined - whole)) of $joined \"10 x 10\" or \"10 na 10\" split or stretched"

		for block in "${blocks[@]}"; do
			shows_block "$out" "$block" || fail_later "$what: does not show ${block##*/} line by line"
		done
	done
	[ "$status" -ne 0 ] || echo "ok: $page"
done
exit $status
