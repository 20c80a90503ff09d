#!/bin/bash
# The manual pages' example starts with `cd` into the folder of the sample
# maze: that folder must hold it wherever the pages were installed with the
# program.  A plain `cmake --install`, with the build's own prefix, is
# installed under a scratch DESTDIR, and there the example shows the
# sample maze; a Debian package is unpacked, and its pages' folder holds
# the sample maze.  (The tar.gz copied under /usr/local is the guides'
# concern: guide_commands.sh.)
#
# usage: man_example.sh --install CMAKE BUILD MAZE LISTING -- RUNNER...
#        man_example.sh --deb PACKAGES MAZE
#   MAZE     the sample maze as the source has it
#   LISTING  what the program prints for it
#   PACKAGES a release's folder: every .deb in it
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-man-example.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

# The folder the example of PAGE changes to, roff's escapes undone.
example_dir() {
	case $1 in
	*.gz) gunzip -c "$1" ;;
	*) cat "$1" ;;
	esac | sed -n 's/^\$ \\fBcd \(.*\)\\fP$/\1/p' | sed 's/\\-/-/g; s/\\e/\\/g'
}

# check ROOT WHAT MAZE: the example's folder of each page under ROOT, seen
# from ROOT, holds MAZE; prints each folder.
check_pages() {
	local root=$1 what=$2 maze=$3 page dir found=0
	while IFS= read -r page; do
		found=$((found + 1))
		dir=$(example_dir "$page")
		if [ -z "$dir" ]; then
			fail_later "$what: ${page#"$root"} has no 'cd' in its example"
		elif ! cmp -s "$root$dir/labirynt.txt" "$maze"; then
			fail_later "$what: ${page#"$root"}: its example's folder $dir holds no sample maze"
		else
			echo "ok: $what: ${page#"$root"}: cd $dir"
			printf '%s\n' "$dir" >>"$work/folders"
		fi
	done < <(find "$root" -path '*/man1/labirynt.1*' -type f | sort)
	[ "$found" -eq 2 ] || fail_later "$what: $found manual pages, not the English and the Polish one"
}

case ${1:-} in
--install)
	cmake=$2 build=$3 maze=$4 listing=$5
	shift 5
	[ "${1:-}" = -- ] && shift
	DESTDIR=$work/root "$cmake" --install "$build" >/dev/null || exit 1
	check_pages "$work/root" "cmake --install" "$maze"
	program=$(find "$work/root" -path '*/bin/labirynt' -type f | head -n 1)
	[ -n "$program" ] || fail "the install holds no bin/labirynt"
	while IFS= read -r dir; do
		(cd "$work/root$dir" && "$@" "$program") >"$work/out" 2>&1
		cmp -s "$work/out" "$listing" || fail_later "cmake --install: in $dir, the program does not show the sample maze"
	done <"$work/folders"
	;;
--deb)
	maze=$3
	found=0
	for deb in "$2"/*.deb; do
		[ -f "$deb" ] || continue
		found=1
		rm -rf "$work/root" "$work/folders"
		dpkg-deb -x "$deb" "$work/root" || exit 1
		check_pages "$work/root" "${deb##*/}" "$maze"
	done
	[ "$found" -eq 1 ] || fail_later "$2 holds no .deb"
	;;
*)
	echo "usage: man_example.sh --install CMAKE BUILD MAZE LISTING -- RUNNER... | --deb PACKAGES MAZE" >&2
	exit 2
	;;
esac
exit $status
