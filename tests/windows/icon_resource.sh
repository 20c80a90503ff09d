#!/bin/bash
# Reads the exe's icon back through Windows' own calls: it must hold the
# images that Explorer chooses from, each the maze of the description at
# its size, walls dark and open cells light.
# usage: icon_resource.sh IMAGES DESCRIPTION -- [RUNNER...] ICON_INFO EXE
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

images=$1 description=$2
shift 3

mapfile -t maze < <(grep -E '^[X.]+$' "$description")
if [ ${#maze[@]} -eq 0 ]; then
	fail "no maze in $description"
fi

# The maze stands in the middle of the image: the outer wall is one cell
# thick on every side, so no row or column next to it is wall from end to
# end.
rows=${#maze[@]} cols=${#maze[0]}
column() { local row; for row in "${maze[@]}"; do printf '%s' "${row:$1:1}"; done; }
walls=$(printf "%${cols}s" '' | tr ' ' X)
for line in "${maze[1]}" "${maze[rows - 2]}" "$(column 1)" "$(column $((cols - 2)))"; do
	if [ "$line" = "$walls" ]; then
		fail "$description: the outer wall is thicker on one side"
	fi
done

# The maze at SIZE pixels, every cell a square of pixels.
picture()
{
	local cell=$(($1 / ${#maze[@]})) row line c i
	for row in "${maze[@]}"; do
		line=
		for ((c = 0; c < ${#row}; c++)); do
			for ((i = 0; i < cell; i++)); do
				line+=${row:c:1}
			done
		done
		for ((i = 0; i < cell; i++)); do
			echo "$line"
		done
	done
}

expected=$(while read -r image; do
	echo "$image"
	picture "${image%%x*}"
done <"$images")
got=$("$@" | tr -d '\r') || fail "reading the icon"
if [ "$got" != "$expected" ]; then
	diff <(echo "$expected") <(echo "$got") >&2
	fail "the icon differs (< expected, > got)"
fi
grep -Fx -f "$images" <<<"$got"
