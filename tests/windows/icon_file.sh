#!/bin/bash
# Lists the icon file that the build drew with icotool, a decoder of its
# own: it must hold just the images that the exe should carry.
# usage: icon_file.sh IMAGES ICOTOOL ICO
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

images=$1 icotool=$2 ico=$3

list=$("$icotool" -l "$ico") || fail "icotool cannot read $ico"
# Lines of any other form stay as they are, and so differ.
# shellcheck disable=SC2001 # each line of the list, by its fields
got=$(sed 's/^--icon --index=[0-9]* --width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\) --palette-size=0$/\1x\2 \3 bpp/' <<<"$list")
if [ "$got" != "$(cat "$images")" ]; then
	printf 'expected:\n%s\ngot:\n%s\n' "$(cat "$images")" "$list" >&2
	fail "the icon file holds other images"
fi
echo "$got"
