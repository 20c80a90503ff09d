#!/bin/bash
# Draws the exe's icon from a text picture of a maze (see icon.txt) into a
# Windows .ico of 16, 32 and 48 pixels.  Bash alone, so that every host that
# builds for Windows can draw it, and byte for byte the same on each.
# usage: icon.sh DESCRIPTION OUT.ico
set -eu
export LC_ALL=C
readonly sizes=(16 32 48)

fail()
{
	echo "icon.sh: $*" >&2
	exit 1
}

# Little-endian, as \x escapes for printf: le BYTES VALUE
le()
{
	local i b
	for ((i = 0; i < $1; i++)); do
		printf -v b '\\x%02x' $(($2 >> 8 * i & 255))
		out+=$b
	done
}

zeros()
{
	local i
	for ((i = 0; i < $1; i++)); do
		out+='\x00'
	done
}

# The colours as a BGRA pixel, fully opaque: read_colour NAME RRGGBB
read_colour()
{
	printf -v "$1" '\\x%s\\x%s\\x%s\\xff' "${2:4:2}" "${2:2:2}" "${2:0:2}"
}

read_description()
{
	local line n
	while IFS= read -r line || [ -n "$line" ]; do
		line=${line%$'\r'}
		if [[ $line =~ ^(wall|open)[[:space:]]+#([0-9A-Fa-f]{6})$ ]]; then
			read_colour "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
		elif [[ $line =~ ^[X.]+$ ]]; then
			grid+=("$line")
		elif [[ -n $line && $line != \#* ]]; then
			fail "$1: neither a colour nor a row of the maze: $line"
		fi
	done <"$1"
	if [ -z "$wall" ] || [ -z "$open" ]; then
		fail "$1: wants a wall and an open colour"
	fi
	n=${#grid[@]}
	((n > 0 && 16 % n == 0)) || fail "$1: the maze must be 1, 2, 4, 8 or 16 cells high"
	for line in "${grid[@]}"; do
		((${#line} == n)) || fail "$1: the maze must be as wide as it is high"
	done
}

# BITMAPINFOHEADER, the colours from the bottom row up, and the AND mask
# (all clear: every pixel is opaque): image SIZE
image()
{
	local size=$1 cell=$(($1 / ${#grid[@]})) mask=$((($1 + 31) / 32 * 4))
	local y x row c line
	# its length, width, height, planes, bits, no compression, the length
	# of the bits, and neither resolution nor palette
	le 4 40
	le 4 "$size"
	le 4 $((2 * size))
	le 2 1
	le 2 32
	le 4 0
	le 4 $((size * size * 4 + size * mask))
	zeros 16
	for ((y = size - 1; y >= 0; y--)); do
		line=${grid[y / cell]}
		row=
		for ((x = 0; x < size; x++)); do
			c=${line:x / cell:1}
			if [ "$c" = X ]; then row+=$wall; else row+=$open; fi
		done
		out+=$row
	done
	zeros $((size * mask))
}

[ $# -eq 2 ] || fail "usage: icon.sh DESCRIPTION OUT.ico"
grid=() wall='' open='' out=
read_description "$1"

images=()
for size in "${sizes[@]}"; do
	out=
	image "$size"
	images+=("$out")
done

# ICONDIR, then one entry for each image, then the images.
out=
le 2 0
le 2 1
le 2 ${#sizes[@]}
offset=$((6 + 16 * ${#sizes[@]}))
for i in "${!sizes[@]}"; do
	# width, height, no palette, planes, bits, length, where it starts
	length=$((${#images[i]} / 4))
	le 1 "${sizes[i]}"
	le 1 "${sizes[i]}"
	le 2 0
	le 2 1
	le 2 32
	le 4 "$length"
	le 4 "$offset"
	offset=$((offset + length))
done
for i in "${!images[@]}"; do
	out+=${images[i]}
done

# Nothing but \x escapes: the format is the file.
# shellcheck disable=SC2059
printf "$out" >"$2.tmp"
mv -f "$2.tmp" "$2"
