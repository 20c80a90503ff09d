#!/bin/bash
# Every maze listing that a guide shows must be, byte for byte, what the
# program prints for the maze shown before it.  Blocks are indented by four
# spaces, as in Markdown and in the plain text made from it; a listing is a
# block that starts with the column numbers, and its maze is the block
# before it.  A guide that shows no listing fails, since then nothing was
# checked.
#
# usage: listings.sh [--crlf] GUIDE... -- COMMAND...
#   --crlf   the program ends its lines with CR LF (Windows)
#   GUIDE    a guide as Markdown, or as text with CR LF line ends
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

crlf=()
if [ "$1" = --crlf ]; then
	crlf=(--crlf)
	shift
fi
guides=()
while [ "$1" != -- ]; do
	guides+=("$1")
	shift
done
shift
here=$(dirname "$0")

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-listings.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

status=0
for guide in "${guides[@]}"; do
	rm -f "$work"/*.maze "$work"/*.listing
	# The blocks keep their bytes, carriage returns included; the listing
	# is compared with its line ends made the program's.
	awk -v out="$work" '
		function end_block() {
			if (!inside)
				return
			inside = 0
			if (first == "     0  1  2  3  4  5  6  7  8  9") {
				if (maze == "")
					exit 1
				n++
				printf "%s", maze >(out "/" n ".maze")
				printf "%s", text >(out "/" n ".listing")
			} else
				maze = text
		}
		{ line = $0; sub(/\r$/, "", line) }
		line ~ /^    / {
			if (!inside) { inside = 1; text = ""; first = "" }
			if (first == "")
				first = substr(line, 5)
			text = text substr($0, 5) "\n"
			next
		}
		{ end_block() }
		END { end_block() }
	' "$guide" || {
		fail_later "$guide: a listing with no maze before it"
		continue
	}
	found=$(find "$work" -name '*.listing' | wc -l)
	if [ "$found" -eq 0 ]; then
		fail_later "$guide shows no listing"
		continue
	fi
	for listing in "$work"/*.listing; do
		tr -d '\r' <"$listing" >"$listing.lf"
		bash "$here/../e2e/run.sh" "${crlf[@]}" file "${listing%.listing}.maze" "$listing.lf" \
			-- "$@" >/dev/null ||
			fail_later "$guide: listing $(basename "$listing" .listing) differs"
	done
	[ "$status" -ne 0 ] || echo "ok: $guide ($found listings)"
done
exit $status
