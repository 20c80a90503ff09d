#!/bin/bash
# Writes the record of the system that built a release, in the form of
# Debian's .buildinfo: the Debian release, and the exact version of every
# package whose files or programs went into the release's bytes.  Nothing
# is listed by hand: the packages are found through dpkg from the programs
# that ran, the headers the compiler read (Ninja's record of them), the
# libraries in the linker's maps, and the libraries those programs load.
#
# usage: buildinfo.sh NAME VERSION BUILD MAKE_PROGRAM MAP... -- PROGRAM... [-- FILE...]
#   BUILD         the build folder, for Ninja's record of the headers read
#   MAKE_PROGRAM  the build tool; headers are read from Ninja's record only
#   MAP           the linker's map of each shipped program (empty: none)
#   PROGRAM       the compilers and packing tools that ran, by name or path
#   FILE          a file of the system's that was copied into a package
# SOURCE_DATE_EPOCH is the release's time.
set -euo pipefail
name=$1 version=$2 build=$3 make_program=$4
shift 4
maps=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	[ -z "$1" ] || maps+=("$1")
	shift
done
shift
programs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	programs+=("$1")
	shift
done
[ $# -eq 0 ] || shift
copied=("$@")
export LC_ALL=C
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-buildinfo.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every "package<TAB>why" pair, one a line.
used() {
	local program path library
	for program in "$@"; do
		[ -n "$program" ] || continue
		path=$(command -v "$program") || { echo "buildinfo: $program not found" >&2 && exit 1; }
		echo "$path	ran"
		# A compiler's own programs, and what they load.
		if "$path" -print-prog-name=cc1plus >/dev/null 2>&1; then
			for part in cc1 cc1plus collect2 as ld lto-wrapper; do
				part=$("$path" -print-prog-name=$part)
				[[ $part == */* ]] || part=$(command -v "$part") || continue
				echo "$part	ran"
			done
		fi
	done | while IFS=$'\t' read -r path why; do
		echo "$path	$why"
		# The libraries each program loads, but CMake's: it only copies
		# files and fills in templates, and none of its libraries (curl,
		# libarchive, ...) shapes a byte.
		[[ $path == */cmake ]] && continue
		{ ldd "$path" 2>/dev/null || true; } | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p' |
			while read -r library; do echo "$library	loaded"; done
	done
	for map in "${maps[@]}"; do
		awk '/^Archive member included/ { on = 1; next }
			/^(Discarded input sections|Memory Configuration)/ { on = 0 }
			on && /^\// { sub(/\(.*/, ""); print $0 "\tlinked" }' "$map"
		awk '$1 == "LOAD" && $2 ~ /^\// { print $2 "\tlinked" }' "$map"
	done
	for path in "${copied[@]}"; do
		echo "$path	copied"
	done
	# The headers of the shipped program's own objects (ours and the
	# version resource), as the compiler reported them to Ninja.
	if [[ $make_program == *ninja* ]]; then
		"$make_program" -C "$build" -t deps | awk '
			/^[^ ]/ { on = $1 ~ /CMakeFiles\/labirynt(_core|_main)?\.dir\// }
			on && /^    \// { print $1 "\tincluded" }'
	fi
}

# Each file's packages, as dpkg knows them: by the path as given and by the
# file it leads to, on either side of the /usr merge.  One dpkg-query for
# them all: each call reads dpkg's whole database.
used "${programs[@]}" | sort -u >"$work/used"
cut -f 1 "$work/used" >"$work/paths"
xargs -d '\n' realpath -m -- <"$work/paths" >"$work/real"
declare -A file_of
while IFS=$'\t' read -r path real; do
	for candidate in "$path" "$real"; do
		for variant in "$candidate" "${candidate#/usr}" "/usr$candidate"; do
			file_of[$variant]+="$path"$'\n'
		done
	done
done < <(paste "$work/paths" "$work/real")
declare -A packages_of
while IFS= read -r line; do
	candidate=${line#*: }
	for package in ${line%%: *}; do
		while IFS= read -r path; do
			[ -z "$path" ] || packages_of[$path]+=" ${package%,}"
		done <<<"${file_of[$candidate]:-}"
	done
done < <(printf '%s\n' "${!file_of[@]}" | xargs -d '\n' dpkg-query -S -- 2>/dev/null |
	grep -v '^diversion' || true)

declare -A why
while IFS=$'\t' read -r path how; do
	for package in ${packages_of[$path]:-}; do
		why[$package]="${why[$package]:-} $how"
	done
done <"$work/used"

. /etc/os-release
echo "Format: 1.0"
echo "Source: $name"
echo "Version: $version"
echo "Build-Origin: ${NAME%% *}"
echo "Build-Distribution: ${VERSION_CODENAME:-unknown}"
echo "Build-System: $PRETTY_NAME"
echo "Build-Architecture: $(dpkg --print-architecture)"
echo "Environment:"
echo " SOURCE_DATE_EPOCH=\"$SOURCE_DATE_EPOCH\""
echo "Installed-Build-Depends:"
packages=$(printf '%s\n' "${!why[@]}" | sort)
last=$(tail -n 1 <<<"$packages")
for package in $packages; do
	line=$(dpkg-query -W -f '${Package} (= ${Version})' "$package")
	[ "$package" = "$last" ] && echo " $line" || echo " $line,"
done
# Why each package is there: its programs ran, the programs loaded its
# libraries, the compiler included its headers, the linker took its
# libraries, or its files were copied in (the notices' licence texts).
echo "X-Used-For:"
for package in $packages; do
	echo " ${package%%:*}: $(tr ' ' '\n' <<<"${why[$package]}" | sed '/^$/d' | sort -u | paste -sd ' ')"
done
