#!/bin/bash
# Writes the notices of the libraries that a statically linked program
# contains, as the linker's map of that program names them: for each Debian
# package the parts came from, its version, where its source is, and its
# copyright file, then the full texts of the licences those files point to.
# Fails when a part comes from no package, since its notice is then unknown.
#
# usage: notices.sh MAP PROGRAM NAME VERSION [SOURCE_ARCHIVE COMMIT [TAG]]
#   MAP             the linker's map (-Wl,-Map) of the shipped program
#   PROGRAM         the program's path in the archive, for the text
#   NAME VERSION    this project's
#   SOURCE_ARCHIVE  the project's source archive published beside it
#   COMMIT          the commit it was built from
#   TAG             the commit's release tag, where it has one
set -euo pipefail
map=$1 program=$2 name=$3 version=$4 source_archive=${5:-} commit=${6:-} tag=${7:-}
export LC_ALL=C

# Every file of the system's that went into the program: the archive
# members the linker took and the start-up objects it loaded.  The map's
# headings are in the linker's language, so the members are read by their
# shape alone: a line that starts with an absolute ARCHIVE.a(MEMBER) lists
# a member the linker took, whatever the heading above it says.  Our own
# objects and libraries have relative paths.
members() { { grep -oE '^/[^ (]*\.a\([^)]*\)' "$map" || true; } | sed 's/(.*//' | sort -u; }
linked_files() {
	{
		members
		awk '$1 == "LOAD" && $2 ~ /^\/.*\.o$/ { print $2 }' "$map"
	} | while read -r file; do realpath "$file"; done | sort -u
}

# A map that reads otherwise would give notices that silently leave
# libraries out: every archive that the map shows a member of, anywhere,
# must be among those read above, and the map must name its input files
# on LOAD lines, as GNU ld writes them in every language.
labirynt_me="notices: $map"
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/lib.sh"
grep -q '^LOAD /' "$map" || fail "no LOAD lines: not a map that this script can read"
unread=$({ grep -oE '/[^ (]*\.a\([^)]*\)' "$map" || true; } | sed 's/(.*//' | sort -u | comm -13 <(members) -)
[ -z "$unread" ] || fail "members of" "${unread//$'\n'/ }" "appear in it, but not as the list of the" \
	"members the linker took: the map's form has changed"
files=$(linked_files)
grep -q '\.a$' <<<"$files" || fail "names no library archive"

# file -> package, failing for a file that no package holds.
declare -A package_of
for file in $files; do
	owner=$(dpkg-query -S "$file" 2>/dev/null | head -n 1) || owner=
	if [ -z "$owner" ]; then
		echo "notices: no Debian package holds $file, so its licence notice is unknown;" \
			"link it from a package, or add its notice by hand" >&2
		exit 1
	fi
	# "libc6-dev:amd64: /usr/lib/..." or, for a package of every
	# architecture, "libc6-dev-arm64-cross: /usr/...": the package as dpkg
	# names it where another architecture's may be installed beside it.
	package_of[$file]=${owner%%: *}
done
packages=$(printf '%s\n' "${package_of[@]}" | sort -u)

files_of() {
	for file in $files; do
		[ "${package_of[$file]}" = "$1" ] && basename "$file"
	done | sort -u | paste -sd ' ' | sed 's/ /, /g'
}
field() { dpkg-query -W -f "\${$2}" "$1"; }
name_of() { echo "${1%%:*}"; }
copyright_of() { readlink -f "/usr/share/doc/$(name_of "$1")/copyright"; }
# The source packages that a package's code was built from, as "NAME
# VERSION" lines.  A package built from another package's source (a cross
# compiler's libraries, MinGW-w64's GCC) names that source in Built-Using;
# its own source package is then only the packaging, and the code's source
# is the one named there.
sources_of() {
	local used
	used=$(field "$1" Built-Using)
	if [ -n "$used" ]; then
		tr ',' '\n' <<<"$used" | sed -nE 's/^ *([^ ]+) *\(= *([^ )]+)\) *$/\1 \2/p'
	else
		echo "$(field "$1" source:Package) $(field "$1" source:Version)"
	fi
}

echo "Notices of the libraries in $name $version"
echo
fold -s -w 76 <<EOF | sed 's/ *$//'
$program is linked statically: it contains parts of the libraries below, as the linker put them in.  Each section names the Debian package they came from and its version; the source they were built from, with its address in Debian's archive of every version; and the package's copyright file, which states who holds the copyright and under which licence.  The full texts of the licences those files refer to follow at the end.

EOF
# Our own lines fit in 80 columns; long ones go on, indented, below.
wrap() { fold -s -w 76 | sed "2,\$s/^/$1/; s/ *\$//"; }
for package in $packages; do
	printf '  %s %s: %s\n' "$(name_of "$package")" "$(field "$package" Version)" \
		"$(files_of "$package")" | wrap '      '
done

# glibc itself, or the copy that a cross toolchain's package carries.
for package in $packages; do
	[ "$(field "$package" source:Package)" = glibc ] ||
		grep -q '^glibc ' <<<"$(sources_of "$package")" ||
		[[ ", $(files_of "$package"), " == *", libc.a, "* ]] || continue
	cat <<-EOF

		== Relinking with another GNU C Library ==

		The GNU C Library is licensed under the GNU Lesser General Public License
		2.1.  To run $name with a modified version of it, build $name again from
		its complete source and link it with your library.
	EOF
	if [ -n "$source_archive" ]; then
		from=
		[ -z "$commit" ] || from="; it is commit $commit${tag:+, tagged $tag}"
		fold -s -w 75 <<-EOF | sed 's/ *$//'
			The complete source of this release is $source_archive, published beside this archive$from.  With CMake, Ninja and a C++ compiler installed:
		EOF
		cat <<-EOF

			    tar xzf $source_archive
			    cd $name-$version
		EOF
	else
		echo "With the source of this release, CMake, Ninja and a C++ compiler:"
		echo
	fi
	cat <<-EOF
		    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \\
		        -DBUILD_TESTING=OFF -DCMAKE_EXE_LINKER_FLAGS='-L/path/to/your/glibc/lib'
		    cmake --build build

		The program is then build/$name.  Without the linker flags it is linked
		with the system's library, as released.
	EOF
done

declare -A shown
for package in $packages; do
	source_package=$(field "$package" source:Package)
	source_version=$(field "$package" source:Version)
	copyright=$(copyright_of "$package")
	echo
	echo "== $(name_of "$package") $(field "$package" Version) =="
	echo
	echo "In the program: $(files_of "$package")" | wrap '  '
	used=$(field "$package" Built-Using)
	sources=$(sources_of "$package")
	[ -n "$sources" ] || { echo "notices: $package: Built-Using reads '$used'" >&2 && exit 1; }
	while read -r code code_version; do
		if [ -n "$used" ]; then
			echo "Source: Debian's source package $code, version $code_version, which the" \
				"package names in its Built-Using field as the source of its code:" | wrap '  '
		else
			echo "Source: Debian's source package $code, version $code_version:" | wrap '  '
		fi
		echo "  https://snapshot.debian.org/package/$code/$code_version/"
		echo "  On Debian, 'apt-get source $code=$code_version' fetches it."
	done <<<"$sources"
	if [ -n "$used" ]; then
		echo "Packaging: Debian's source package $source_package, version $source_version," \
			"which builds the package from the source above:" | wrap '  '
		echo "  https://snapshot.debian.org/package/$source_package/$source_version/"
	fi
	if [ -n "${shown[$copyright]:-}" ]; then
		echo "Copyright: the same file as ${shown[$copyright]}'s, above."
		continue
	fi
	shown[$copyright]=$(name_of "$package")
	echo "Copyright file: /usr/share/doc/$(name_of "$package")/copyright, where Debian" \
		"installs the package's statement of copyright and licence; it reads:" | wrap '  '
	echo
	cat "$copyright"
done

echo
echo "== Licence texts =="
echo
echo "The copyright files above refer to these licences by where a Debian system"
echo "keeps their texts, /usr/share/common-licenses; each follows in full."
for license in $(for package in $packages; do
	grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$(copyright_of "$package")" || true
done | while read -r path; do readlink -f "$path"; done | sort -u); do
	[ -f "$license" ] || continue
	echo
	echo "--- $(basename "$license") ($license) ---"
	echo
	cat "$license"
done
