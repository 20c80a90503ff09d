#!/bin/bash
# The zip's plain-text guides (README.txt, CZYTAJ.txt), as guides.sh fills
# their paragraphs for Notepad: no line ends in a one-letter word, alone
# or right after "(" or „ (Polish typesetting keeps "w", "z", "i" with the
# word after them), and no line starts with the ">" of a menu path, which
# stays with the word before it.
#
# usage: plain_guides.sh PACKAGES CMAKE
#   PACKAGES  the release's folder, with the zip
#   CMAKE     unpacks the zip
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

packages=$1 cmake=$2
zip=$(find "$packages" -maxdepth 1 -name '*.zip')
if [ -z "$zip" ] || [ "$(wc -l <<<"$zip")" -ne 1 ]; then
	fail "not one zip in $packages"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-plain.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$cmake" -E tar xf "$zip") || fail "cannot unpack $zip"
status=0
for guide in README.txt CZYTAJ.txt; do
	[ -f "$work/$guide" ] || { fail_later "no $guide in $zip"; continue; }
	bad=$(tr -d '\r' <"$work/$guide" | grep -nE '(^|[ („])[[:alpha:]]$|^ *> ')
	if [ -n "$bad" ]; then
		fail_later "$guide: a one-letter word ends a line, or a line starts with '>':"$'\n'"$bad"
	else
		echo "ok: $guide: $(wc -l <"$work/$guide") lines, none ending in a one-letter word or starting with '>'"
	fi
done
exit $status
