#!/bin/bash
# The commands that a manual page gives for converting a maze to
# Windows-1250, run as a reader pastes them, on the maze saved in each
# encoding that they are for: each must leave in labirynt.txt the bytes
# that the maze has in Windows-1250.  The page gives them in one example,
# in this order: UTF-16 with a byte order mark or little-endian without
# one; UTF-16 big-endian without one; UTF-8, with a byte order mark or
# without.
#
# usage: man_iconv.sh PAGE...   (the pages as built, *.1)
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-iconv.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The maze as a Windows user types it, with a Polish letter, in UTF-8.
maze='XXXXXXXXXX\r\nX\xc4\x85..X...XX\r\nX..X\r\n'
printf '%b' "$maze" | iconv -f UTF-8 -t CP1250 >"$work/cp1250" || exit 1
# case|the command it takes (1, 2 or 3)|how the file is made from UTF-8
cases=(
	"utf16_le_bom|1|iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; }"
	"utf16_be_bom|1|iconv -f UTF-8 -t UTF-16BE | { printf '\xfe\xff'; cat; }"
	"utf16_le|1|iconv -f UTF-8 -t UTF-16LE"
	"utf16_be|2|iconv -f UTF-8 -t UTF-16BE"
	"utf8_bom|3|{ printf '\xef\xbb\xbf'; cat; }"
	"utf8|3|cat"
)

status=0
for page; do
	# The example's lines, as man shows them: roff's escapes undone, and a
	# line that starts with spaces continuing the command above it, after a
	# pipe or a backslash.
	mapfile -t commands < <(awk '/^\.EX/ { on = 1; text = ""; next }
		/^\.EE/ { if (on && text ~ /iconv/) printf "%s", text; on = 0; next }
		on { text = text $0 "\n" }' "$page" |
		sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' |
		awk '/^ / { sub(/^ +/, " "); sub(/ *\\$/, "", line); line = line $0; next }
			{ if (line != "") print line; line = $0 }
			END { if (line != "") print line }')
	if [ ${#commands[@]} -ne 3 ]; then
		fail_later "$page: expected three commands in its iconv example, found ${#commands[@]}"
		continue
	fi
	for case in "${cases[@]}"; do
		IFS='|' read -r name number make <<<"$case"
		command=${commands[number - 1]}
		rm -f "$work"/*.txt
		# The page names its input maze.txt or plik.txt.
		for input in maze.txt plik.txt; do
			printf '%b' "$maze" | bash -c "$make" >"$work/$input"
		done
		(cd "$work" && bash -c "$command") 2>"$work/err" ||
			fail_later "$page: $name: '$command' fails: $(cat "$work/err")"
		cmp -s "$work/labirynt.txt" "$work/cp1250" ||
			fail_later "$page: $name: '$command' does not give the maze in Windows-1250"
	done
	# What the page says of the first command on UTF-16 big-endian without
	# a byte order mark.
	printf '%b' "$maze" | iconv -f UTF-8 -t UTF-16BE | tee "$work/maze.txt" >"$work/plik.txt"
	if (cd "$work" && bash -c "${commands[0]}") 2>"$work/err" ||
		! grep -q 'illegal input sequence at position 0' "$work/err"; then
		fail_later "$page: the first command does not stop as the page says on UTF-16BE"
	fi
	[ "$status" -ne 0 ] || echo "ok: $page: ${#commands[@]} commands, ${#cases[@]} encodings"
done
exit $status
