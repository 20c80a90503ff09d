#!/bin/bash
# What the program shows for a maze saved in each encoding that Notepad (old
# and new) and Windows PowerShell 5.1 write.  The program reads bytes, not
# characters, so the user's guides can only promise what these cases show;
# the bytes of each file are written here, in the case itself, so that the
# claim and its evidence sit side by side.
#
# usage: encodings.sh --list
#        encodings.sh [--crlf] CASE -- COMMAND...
#   --list   prints the name of every case, one a line
#   --crlf   every line is expected to end with CR LF (Windows)
#   CASE     the name of a case in the table below
#
# Each case in the table is a block of lines:
#   name NAME     starts the case; letters, digits and _ only
#   bytes FORMAT  the next bytes of labirynt.txt, as a printf format (write
#                 a space as \x20 and a percent sign as %%)
#   row MASK      the next row of the maze shown, from row 0: ten
#                 characters, X for a wall and . for an open cell; rows
#                 not given are open
# The whole table is checked on every run, so a mistake in any case fails
# every case, not only its own.
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

# The first line out is the number of the table's first line in this file,
# so that a failure can name the line to fix.
table() {
	echo "$LINENO"; cat <<'EOF'
# Every case is the same maze, as a user types it, saved another way:
#   XXXXXXXXXX
#   Xą..X...XX
#   X..X
# with the line ends that Notepad writes, CR LF.  The UTF-16 cases end
# with a full row instead of X..X, so that its walls show where the bytes
# of a later line land.

# Notepad's "ANSI" on a Polish Windows, code page 1250: ą is the one byte
# B9, an open cell like any other, and every wall stays where it was typed.
name cp1250
bytes XXXXXXXXXX\r\n
bytes X\xb9..X...XX\r\n
bytes X..X\r\n
row XXXXXXXXXX
row X...X...XX
row X..X......

# New Notepad's default "UTF-8": ą is the two bytes C4 85, two open cells,
# so the rest of its line moves one column right and the last wall of the
# line falls off the edge.
name utf8
bytes XXXXXXXXXX\r\n
bytes X\xc4\x85..X...XX\r\n
bytes X..X\r\n
row XXXXXXXXXX
row X....X...X
row X..X......

# New Notepad's "UTF-8 with BOM", and old Notepad's "UTF-8", which always
# wrote one: the mark EF BB BF is three open cells before the first row,
# which moves three columns right and loses its last three cells.  Only
# the first line carries the mark.
name utf8_bom
bytes \xef\xbb\xbfXXXXXXXXXX\r\n
bytes X\xc4\x85..X...XX\r\n
bytes X..X\r\n
row ...XXXXXXX
row X....X...X
row X..X......

# Old Notepad's "Unicode", new Notepad's "UTF-16 LE", and what Windows
# PowerShell 5.1's > and Out-File write: the mark FF FE, then two bytes a
# character, X being 58 00.  Only every other column can hold a wall, and
# only the first five characters of a line reach the maze, four in the
# first, behind the mark.  A line feed is 0A 00, so each later line starts
# with the 00 left over: its walls move to the odd columns.  The last 00
# makes a line of its own, open.
name utf16le_bom
bytes \xff\xfeX\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n\x00
bytes X\x00\x05\x01.\x00.\x00X\x00.\x00.\x00.\x00X\x00X\x00\r\x00\n\x00
bytes X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n\x00
row ..X.X.X.X.
row .X.......X
row .X.X.X.X.X

# UTF-16 LE with no mark: the first row's walls are in the even columns,
# every later row's in the odd ones.
name utf16le
bytes X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n\x00
bytes X\x00\x05\x01.\x00.\x00X\x00.\x00.\x00.\x00X\x00X\x00\r\x00\n\x00
bytes X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n\x00
row X.X.X.X.X.
row .X.......X
row .X.X.X.X.X

# New Notepad's "UTF-16 BE", old Notepad's "Unicode big endian": the mark
# FE FF, then X is 00 58.  The 00 of a line feed comes before its 0A, so
# nothing is left over: every row has its walls in the odd columns, the
# first one behind the mark from column 3 on.
name utf16be_bom
bytes \xfe\xff\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n
bytes \x00X\x01\x05\x00.\x00.\x00X\x00.\x00.\x00.\x00X\x00X\x00\r\x00\n
bytes \x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00X\x00\r\x00\n
row ...X.X.X.X
row .X.......X
row .X.X.X.X.X

# PowerShell's Set-Content -Encoding Ascii, for a maze with no letter
# outside ASCII: CR LF line ends, and the maze is the one of the same file
# with line feeds alone, which follows it.
name ascii_crlf
bytes XXXXXXXXXX\r\n
bytes X...X...XX\r\n
bytes X..X\r\n
row XXXXXXXXXX
row X...X...XX
row X..X......

name ascii_lf
bytes XXXXXXXXXX\n
bytes X...X...XX\n
bytes X..X\n
row XXXXXXXXXX
row X...X...XX
row X..X......
EOF
}

# Reads the table into names[], formats[] (one printf format a case, its
# lines joined) and masks[] (the rows, separated by spaces), failing on
# anything that is not a well-formed case.
names=() formats=() masks=()
read_table() {
	local key value n=-1 rows line pattern
	{
		read -r line
		while read -r key value; do
			line=$((line + 1))
			case $key in
			'' | '#'*) continue ;;
			name)
				[[ $value =~ ^[A-Za-z0-9_]+$ ]] || fail "$0:$line: bad case name '$value'"
				for pattern in "${names[@]}"; do
					[ "$pattern" != "$value" ] || fail "$0:$line: case $value twice"
				done
				n=$((n + 1))
				names[n]=$value formats[n]='' masks[n]=''
				;;
			bytes)
				[ "$n" -ge 0 ] || fail "$0:$line: bytes before any name"
				[ -n "$value" ] || fail "$0:$line: no bytes"
				# A lone % would be a conversion with no argument: printf
				# would drop it without a word.
				pattern=${value//%%/}
				[[ $pattern != *%* ]] || fail "$0:$line: % in '$value' (write %%)"
				formats[n]+=$value
				;;
			row)
				[ "$n" -ge 0 ] || fail "$0:$line: row before any name"
				[[ $value =~ ^[X.]{10}$ ]] ||
					fail "$0:$line: row '$value' is not ten characters of X and ."
				read -ra rows <<<"${masks[n]}"
				[ "${#rows[@]}" -lt 10 ] || fail "$0:$line: case ${names[n]} has more than 10 rows"
				masks[n]+="$value "
				;;
			*) fail "$0:$line: unknown key '$key'" ;;
			esac
		done
	} < <(table)
	[ "$n" -ge 0 ] || fail "the table has no case"
	for n in "${!names[@]}"; do
		[ -n "${formats[n]}" ] || fail "case ${names[n]} has no bytes"
		[ -n "${masks[n]}" ] || fail "case ${names[n]} has no row"
	done
}

# The listing, with line feeds, for the rows given; the rest stay open.
listing() {
	local rows r c mask
	read -ra rows <<<"$1"
	printf '   '
	for c in {0..9}; do printf '%3d' "$c"; done
	printf '\n'
	for r in {0..9}; do
		mask=${rows[r]:-..........}
		printf '%3d' "$r"
		for c in {0..9}; do
			if [ "${mask:c:1}" = X ]; then printf ' X '; else printf '   '; fi
		done
		printf '\n'
	done
}

read_table
if [ "${1:-}" = --list ]; then
	[ $# -eq 1 ] || fail "usage: encodings.sh --list"
	printf '%s\n' "${names[@]}"
	exit 0
fi

crlf=()
if [ "${1:-}" = --crlf ]; then
	crlf=(--crlf)
	shift
fi
if [ $# -lt 3 ] || [ "$2" != -- ]; then
	fail "usage: encodings.sh [--crlf] CASE -- COMMAND..."
fi
name=$1
shift 2

found=
for n in "${!names[@]}"; do
	[ "${names[n]}" = "$name" ] && found=$n
done
[ -n "$found" ] || fail "no case named '$name'"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-encodings.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The table's bytes are printf formats by design; read_table let no
# conversion through.
# shellcheck disable=SC2059
printf -- "${formats[found]}" >"$work/$name.txt" || fail "cannot write the bytes of $name"
listing "${masks[found]}" >"$work/$name.expected"
# run.sh compares bytes, so a listing of the wrong shape would only show as
# a difference in the program's output.
awk 'length($0) != 33 { exit 1 } END { exit NR != 11 }' "$work/$name.expected" ||
	fail "the listing built for $name is not 11 lines of 33 characters"

"$BASH" "$(dirname "$0")/run.sh" "${crlf[@]}" file "$work/$name.txt" "$work/$name.expected" -- "$@"
