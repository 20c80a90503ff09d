#!/bin/bash
# Checks the packed release the way a user meets it.
#
# usage: check.sh [--crlf] checksums OUT
#        check.sh [--crlf] archive OUT tar.gz|zip EXPECTED DIR FILE... -- [RUNNER...]
#        check.sh deb OUT EXPECTED FILE... -- [RUNNER...]
#        check.sh lintian OUT
#        check.sh hardening OUT tar.gz|zip|deb PROGRAM [CRT|OBJDUMP]
#        check.sh notices OUT tar.gz|zip MAP NOTICES
#        check.sh versions OUT tar.gz|zip|deb VERSION DATE
#        check.sh texts DIR VERSION DATE
#        check.sh changelog OUT
#        check.sh record OUT
#        check.sh unpacked OUT tar.gz|zip|deb DIR
#   OUT       the folder that pack.sh filled
#   EXPECTED  the listing of the sample maze
#   DIR       where, in the unpacked archive, the program is started: it
#             must find the sample maze there by itself
#   FILE...   every file the archive or package holds, and nothing more;
#             the first is the program
#   CRT       the C runtime's start file that the compiler links (Scrt1.o,
#             rcrt1.o for a static PIE): control-flow or branch protection
#             is required where it was built with it, and a static PIE
#             where the C library has rcrt1.o at all
#   OBJDUMP   the Windows toolchain's objdump
#   PROGRAM   the program's path inside the archive or package
#   MAP       the linker's map of the program in the archive
#   NOTICES   the path of the notices inside the archive
#   VERSION   the package's version, DATE its release date (YYYY-MM-DD)
#   DIR       (texts) a folder of texts that a build made, not yet packed
set -u

crlf=()
if [ "$1" = --crlf ]; then
	crlf=(--crlf)
	shift
fi
what=$1 out=$2
shift 2
here=$(dirname "$0")

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-package.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Fails unless the files under $1 are exactly the arguments that follow.
same_files() {
	local dir=$1 got want
	shift
	got=$(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
	want=$(printf '%s\n' "$@" | LC_ALL=C sort)
	[ "$got" = "$want" ] || fail "holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$want"
}

# Runs the program named by $2 in the folder $1, on the maze it finds there,
# as the end-to-end cases are run; not exec'd, so the trap still cleans up.
run_in() {
	local dir=$1
	shift
	bash "$here/../e2e/run.sh" "${crlf[@]}" here "$dir" "$expected" -- "$@"
}

# Unpacks the one package in OUT whose name ends in .$1 (tar.gz, zip or
# deb), the release's source archive aside, into $work/unpacked, as a user
# would; its name is left in package.
unpack() {
	local kind=$1
	package=$(cd "$out" && printf '%s\n' * | grep -F ".$kind" | grep -v -- '-source\.tar\.gz$')
	[ "$(wc -w <<<"$package")" -eq 1 ] || fail "expected one .$kind, found: $package"
	mkdir "$work/unpacked"
	case $kind in
	deb) dpkg-deb -x "$out/$package" "$work/unpacked" ;;
	*) (cd "$work/unpacked" && cmake -E tar xf "$out/$package") ;;
	esac || fail "cannot unpack $package"
}

# The user's guides under $1 show listings that the program, run as the
# rest of the arguments say, prints.  In the Windows release every .txt file
# is for Notepad: CR LF line ends, and plain text, with nothing of Markdown
# left in it.
check_guides() {
	local dir=$1 guides text
	shift
	mapfile -t guides < <(find "$dir" -type f \( -name 'README*' -o -name 'CZYTAJ*' \) | sort)
	[ ${#guides[@]} -gt 0 ] || fail "no user's guide in $dir"
	while [ ${#crlf[@]} -gt 0 ] && IFS= read -r text; do
		! grep -q $'[^\r]$\|^$' "$text" || fail "$text has lines without CR LF"
	done < <(find "$dir" -type f -name '*.txt')
	# The texts made from Markdown; the others are as their authors wrote them.
	while IFS= read -r text; do
		! grep -nE '`|^#|<!--|\]\(|\*\*' "$text" || fail "$text holds Markdown"
	done < <(find "$dir" -type f \( -name 'README.txt' -o -name 'CZYTAJ.txt' -o -name 'CHANGELOG.txt' \))
	# Debian compresses the larger documents; the reader sees them whole.
	for text in "${!guides[@]}"; do
		if [[ ${guides[$text]} == *.gz ]]; then
			gunzip -c "${guides[$text]}" >"${guides[$text]%.gz}"
			guides[text]=${guides[$text]%.gz}
		fi
	done
	bash "$here/../docs/listings.sh" "${crlf[@]}" "${guides[@]}" -- "$@" || fail "listings"
}

# Fails when a text under $1, the changelogs aside, names a version of this
# program other than $2, or when a manual page is not dated $3.
names_only_version() {
	local dir=$1 version=$2 date=$3 file text named pages=0
	while IFS= read -r file; do
		case ${file##*/} in
		CHANGELOG* | changelog*) continue ;;
		*.gz) text=$(gunzip -c "$file") ;;
		*) { grep -qI . "$file" && text=$(cat "$file"); } || continue ;;
		esac
		named=$(grep -aoE '\<(labirynt[-_ ]v?|v)[0-9]+\.[0-9]+\.[0-9]+(\+dev)?' <<<"$text" |
			grep -oE '[0-9]+\.[0-9]+\.[0-9]+(\+dev)?' | sort -u | grep -vxF "$version")
		[ -z "$named" ] || fail "${file#"$dir"/} names version $named, the package is $version"
		if grep -q '^\.TH ' <<<"$text"; then
			grep -q "^\.TH [A-Z]* [0-9] $date " <<<"$text" ||
				fail "${file#"$dir"/} is not dated $date: $(grep '^\.TH ' <<<"$text")"
			pages=$((pages + 1))
		fi
	done < <(find "$dir" -type f | sort)
	echo "ok: only version $version named; $pages manual pages dated $date"
}

# Fails when one of the zip's own texts names a file that the zip does not
# hold; the licence texts quote other projects' files, and the guides name
# the doubled ending that Explorer may hide on purpose.
names_only_held() {
	local dir=$1 named
	named=$(cd "$dir" && cat README.txt CZYTAJ.txt CHANGELOG.txt |
		grep -oE '\<[A-Za-z][A-Za-z0-9_-]*(\.[A-Za-z0-9_-]+)*\.(txt|md|exe|buildinfo|deb|zip|gz)\>' |
		grep -vx -e 'tar\.gz' -e 'labirynt\.txt\.txt' | sort -u |
		while read -r file; do [ -e "$file" ] || echo "$file"; done)
	[ -z "$named" ] || fail "the zip's texts name files it does not hold: ${named//$'\n'/ }"
	echo "ok: the zip's texts name only files it holds"
}

# The files after the expected listing, up to --, into the array files.
take_files() {
	files=()
	while [ $# -gt 0 ] && [ "$1" != -- ]; do
		files+=("$1")
		shift
	done
}

# Debian's own check, less control-flow protection where the C runtime's
# start file was not built for it (Debian 12 and 13): the program cannot
# have it then, whatever it was compiled with.
harden_dynamic() {
	local binary=$1 crt=$2 skip=() report status unprotected
	if ! readelf -n "$crt" | grep -q 'x86 feature: .*IBT'; then
		echo "control-flow protection not required: $crt has none"
		skip=(--nocfprotection)
	fi
	# Newer hardening-check also asks for AArch64's branch protection,
	# which a program has only where its start file has it too.
	if ! readelf -n "$crt" | grep -q 'AArch64 feature: .*BTI' &&
		hardening-check --help 2>&1 | grep -q -- --nobranchprotection; then
		echo "branch protection not required: $crt has none"
		skip+=(--nobranchprotection)
	fi
	# Fortification replaces a call whose buffer size the compiler knows;
	# the memset, memcpy and memmove that it emits itself, for buffers of
	# unknown size, stay plain, and a program with no other such call shows
	# no fortified function at all.
	report=$(hardening-check --verbose "${skip[@]}" "$binary" 2>&1) && status=0 || status=$?
	echo "$report"
	[ "$status" -ne 0 ] || return 0
	grep -q 'Fortify Source functions: no, only unprotected functions found' <<<"$report" ||
		fail "hardening-check"
	unprotected=$(sed -n 's/^\tunprotected: //p' <<<"$report" | grep -vx 'memset\|memcpy\|memmove')
	[ -z "$unprotected" ] || fail "unfortified: $unprotected"
	echo "fortification: only compiler-made calls left plain"
	hardening-check --nofortify "${skip[@]}" "$binary" || fail "hardening-check"
}

# hardening-check takes a static PIE for a shared library, so its parts are
# read here: static PIE, RELRO, bound at start, no executable stack, and on
# ARM branch protection (BTI and PAC), which the linker gives the program
# only where every part of it, the C library's start file too, has it.  A C
# library with no static PIE start file (Debian's armel) makes a static
# program at a fixed address: no ASLR for it, and no dynamic section, so
# nothing that BIND_NOW could bind; its RELRO the C library applies at
# start-up as a static PIE's.
harden_static() {
	local binary=$1 crt=$2 segments
	if [ -f "$crt" ]; then
		file "$binary" | tee /dev/stderr | grep -q 'static-pie linked' || fail "not a static PIE"
	else
		echo "static PIE not required: the C library has no $crt"
		file "$binary" | tee /dev/stderr | grep -q 'statically linked' || fail "not static"
	fi
	segments=$(readelf -lW "$binary")
	grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO segment"
	grep -Eq 'GNU_STACK +(0x[0-9a-f]+ +){5}RW ' <<<"$segments" || fail "executable stack"
	if [ -f "$crt" ]; then
		readelf -dW "$binary" | grep -Eq '\(FLAGS\) +BIND_NOW|\(FLAGS_1\).* NOW' ||
			fail "not bound at start (BIND_NOW)"
		echo "static PIE, RELRO, BIND_NOW, no executable stack"
	else
		readelf -dW "$binary" | grep -q 'There is no dynamic section' || fail "a dynamic section"
		echo "static, RELRO, no dynamic section to bind, no executable stack"
	fi
	readelf -h "$binary" | grep -q 'Machine: *AArch64' || return 0
	readelf -n "$binary" | grep 'AArch64 feature' || echo "no AArch64 feature note"
	if readelf -n "$crt" | grep -q 'AArch64 feature: .*BTI'; then
		readelf -n "$binary" | grep -q 'AArch64 feature: BTI, PAC' || fail "no BTI and PAC"
	else
		echo "BTI not required: $crt has none"
	fi
}

# ASLR with high entropy, NX, and the stack guard: the exe holds libssp's
# message only when code compiled with -fstack-protector calls for it.
harden_exe() {
	local binary=$1 objdump=$2 flags
	flags=$("$objdump" -p "$binary" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
	for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
		grep -qw "$flag" <<<"$flags" || fail "no $flag in DllCharacteristics"
	done
	grep -qa 'stack smashing detected' "$binary" || fail "no stack protector"
	echo "DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT, stack protector"
}

case $what in
checksums)
	(cd "$out" && sha256sum -c --strict SHA256SUMS) || fail "sha256sum -c"
	listed=$(sed 's/^[0-9a-f]*  //' "$out/SHA256SUMS")
	# The winget manifest describes the files and is checked on its own.
	present=$(cd "$out" && printf '%s\n' * | grep -vx SHA256SUMS | grep -v '\.yaml$')
	[ "$listed" = "$present" ] || fail "SHA256SUMS lists:"$'\n'"$listed"$'\n'"the folder holds:"$'\n'"$present"
	;;
archive)
	kind=$1 expected=$2 dir=$3
	shift 3
	take_files "$@"
	shift $((${#files[@]} + 1))
	unpack "$kind"
	echo "archive: $package ($(stat -c %s "$out/$package") bytes)"
	same_files "$work/unpacked" "${files[@]}"
	[ "$kind" != zip ] || names_only_held "$work/unpacked"
	run_in "$work/unpacked/$dir" "$@" "$work/unpacked/${files[0]}"
	check_guides "$work/unpacked" "$@" "$work/unpacked/${files[0]}"
	;;
deb)
	expected=$1
	shift
	take_files "$@"
	shift $((${#files[@]} + 1))
	unpack deb
	root=$work/unpacked
	echo "package: $package ($(stat -c %s "$out/$package") bytes)"
	dpkg-deb -f "$out/$package"
	depends=$(dpkg-deb -f "$out/$package" Depends)
	[[ $depends == *libc6* ]] || fail "Depends does not name the C library: '$depends'"
	# A cross build finds the libraries of the cross compiler's packages
	# too, which no target system has.
	[[ $depends != *-cross* ]] || fail "Depends names a cross compiler's package: '$depends'"
	same_files "$root" "${files[@]}"
	# The manual page as man finds it, and the program on the sample maze.
	zcat "$root/usr/share/man/man1/labirynt.1.gz" | grep -q '^\.TH LABIRYNT 1 ' ||
		fail "the manual page does not read back"
	run_in "$root/usr/share/doc/labirynt/examples" "$@" "$root/${files[0]}"
	check_guides "$root" "$@" "$root/${files[0]}"
	# The project's own package is not the archive's: its users do not
	# report to Debian's bug tracker.
	! zgrep -h reportbug "$root"/usr/share/man/man1/labirynt.1.gz "$root"/usr/share/man/pl/man1/labirynt.1.gz ||
		fail "the project's own package sends its users to Debian's bug tracker"
	# The Polish one as man -L pl finds it once installed.
	LC_ALL=C.UTF-8 MANPATH=$root/usr/share/man man -L pl labirynt 2>&1 |
		grep -q '^NAZWA' || fail "man -L pl does not show the Polish manual page"
	;;
lintian)
	# Every tag shown, down to pedantic; errors and warnings fail.  An
	# overridden tag (the package's overrides say why) is not shown: with
	# --show-overrides, Debian 12's lintian fails on it as if it were not.
	deb=$(cd "$out" && printf '%s\n' * | grep '\.deb$')
	lintian --display-level '>=pedantic' --fail-on error,warning \
		"$out/$deb" 2>&1 | grep -v '^running with root privileges'
	status=${PIPESTATUS[0]}
	[ "$status" -eq 0 ] || fail "lintian exit status $status"
	echo "lintian: no error or warning on $deb"
	;;
hardening)
	kind=$1 program=$2 from=${3:-}
	unpack "$kind"
	binary=$work/unpacked/$program
	[ -f "$binary" ] || fail "no $program in $package"
	echo "$package: $program"
	case $kind in
	deb) harden_dynamic "$binary" "$from" ;;
	tar.gz) harden_static "$binary" "$from" ;;
	zip) harden_exe "$binary" "$from" ;;
	esac
	;;
notices)
	# Every library file that the map shows in the program must be named,
	# with its Debian package and that package's copyright, in the notices.
	kind=$1 map=$2 notices=$3
	unpack "$kind"
	text=$work/unpacked/$notices
	[ -f "$text" ] || fail "no $notices in $package"
	tr -d '\r' <"$text" >"$work/notices"
	libraries=$(sed -n 's/^\(\/[^( ]*\.a\)(.*/\1/p; s/^LOAD \(\/.*\.o\)$/\1/p' "$map" |
		xargs -r realpath | sort -u)
	[ -n "$libraries" ] || fail "the map names no library"
	for library in $libraries; do
		# The package with its architecture, where dpkg gives one: another
		# architecture's may be installed beside it.
		holder=$(dpkg-query -S "$library" 2>/dev/null | head -n 1 | sed 's/: .*//')
		[ -n "$holder" ] || fail "$library is in the program, and in no package"
		version=$(dpkg-query -W -f '${Version}' "$holder")
		owner=${holder%%:*}
		section=$(sed -n "/^== $owner $version ==\$/,/^== /p" "$work/notices")
		[ -n "$section" ] || fail "$(basename "$library") ($owner $version) has no notice"
		tr '\n' ' ' <<<"$section" | grep -q "In the program: [^:]*\<$(basename "$library")\>" ||
			fail "the notice of $owner does not name $(basename "$library")"
		grep -Eq '^(Copyright file: /usr/share/doc/|Copyright: the same file as )' <<<"$section" ||
			fail "the notice of $owner holds no copyright"
		# The source of the code: the one the package's Built-Using names,
		# where it names one (a cross compiler's libraries, MinGW-w64's
		# GCC), or else its own source package.
		used=$(dpkg-query -W -f '${Built-Using}' "$holder")
		if [ -z "$used" ]; then
			sources=$(dpkg-query -W -f '${source:Package} ${source:Version}' "$holder")
		else
			sources=$(tr ',' '\n' <<<"$used" | sed -nE 's/^ *([^ ]+) *\(= *([^ )]+)\) *$/\1 \2/p')
			[ -n "$sources" ] || fail "$owner: cannot read its Built-Using, '$used'"
		fi
		while read -r source source_version; do
			grep -qxF "  https://snapshot.debian.org/package/$source/$source_version/" <<<"$section" ||
				fail "the notice of $owner does not give the source of its code, $source $source_version"
		done <<<"$sources"
		echo "ok: $(basename "$library"): $owner $version, built from ${sources//$'\n'/ }"
	done
	# The notices' own lines fit in 80 columns; the copyright files and
	# licence texts they quote stay as their authors wrote them.
	wide=$(awk '/^== / { quoted = ($0 == "== Licence texts ==") }
		!quoted && length($0) > 80 { print FNR ": " $0 }
		/^Copyright file: / { quoted = 1 }' "$work/notices")
	[ -z "$wide" ] || fail "lines wider than 80 columns:"$'\n'"$wide"
	if grep -q '/libc\.a$' <<<"$libraries"; then
		grep -q '^== Relinking with another GNU C Library ==$' "$work/notices" ||
			fail "glibc is linked statically, and the notices do not say how to relink"
	fi
	;;
record)
	# The record is Debian's .buildinfo, as Debian's own parser reads it:
	# every package beside it is listed with its size and SHA-256, and
	# nothing else is; the system it names holds every library package
	# that the notices say is in a program.
	record=$(cd "$out" && printf '%s\n' * | grep '\.buildinfo$')
	[ "$(wc -w <<<"$record")" -eq 1 ] || fail "expected one .buildinfo, found: $record"
	# deb-buildinfo(5) requires these, for a record of any file.
	perl -MDpkg::Control -e '
		my $c = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
		$c->load($ARGV[0]) or exit 1;
		for my $field (qw(Format Source Binary Architecture Version Build-Architecture
			Build-Date Checksums-Sha256 Installed-Build-Depends)) {
			die "no $field\n" unless length($c->{$field} // "");
		}
		print STDERR "Binary: $c->{Binary}, Architecture: $c->{Architecture}\n";
		print "$_\n" for split /\n/, $c->{"Checksums-Sha256"};
		print "=\n";
		print "$_\n" for split /,\s*/, $c->{"Installed-Build-Depends"};
	' "$out/$record" >"$work/record" || fail "dpkg cannot read $record"
	listed=$(sed -n '/^=$/q; /./p' "$work/record" | sort)
	# The winget manifest describes the packages and is none of them.
	packages=$(cd "$out" && printf '%s\n' * | grep -vx -e SHA256SUMS -e "$record" | grep -v -e '-source\.tar\.gz$' -e '\.yaml$' |
		while read -r file; do
			echo "$(sha256sum <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
		done | sort)
	[ "$listed" = "$packages" ] ||
		fail "$record lists:"$'\n'"$listed"$'\n'"the packages are:"$'\n'"$packages"
	echo "$record lists, with their checksums: $(cut -d' ' -f3 <<<"$packages" | paste -sd ' ' -)"
	installed=$(sed '1,/^=$/d' "$work/record")
	[ -n "$installed" ] || fail "$record names no installed package"
	for kind in tar.gz zip; do
		(cd "$out" && printf '%s\n' *) | grep -v -- '-source\.tar\.gz$' | grep -q "\.$kind\$" || continue
		unpack "$kind"
		notices=$(find "$work/unpacked" -name 'THIRD-PARTY-NOTICES*')
		[ -n "$notices" ] || break
		while read -r package version; do
			grep -qxF "$package (= $version)" <<<"$installed" ||
				fail "the notices name $package $version; $record does not"
			echo "ok: $package $version, in the notices and the record"
		done < <(tr -d '\r' <"$notices" | sed -n 's/^  \([^ ]*\) \([^ :]*\):\( .*\)\?$/\1 \2/p')
	done
	;;
unpacked)
	# For the tests that run the shipped program: unpacked where they find it.
	kind=$1 into=$2
	unpack "$kind"
	rm -rf "$into"
	mkdir -p "$(dirname "$into")"
	mv "$work/unpacked" "$into"
	echo "$package unpacked into $into"
	;;
versions)
	kind=$1 version=$2 date=$3
	unpack "$kind"
	names_only_version "$work/unpacked" "$version" "$date"
	;;
texts)
	names_only_version "$out" "$1" "$2"
	;;
changelog)
	# The zip's changelog names nothing that only the Linux packages, or
	# the release's folder, have: the other targets, the packages and
	# their tools, the checksums.
	unpack zip
	text=$work/unpacked/CHANGELOG.txt
	[ -f "$text" ] || fail "$package holds no CHANGELOG.txt"
	lacks='\.deb\>|tar\.gz|\<(arm64|aarch64|arm32|armhf|x86_64)\>|Raspberry|qemu|SHA256SUMS|sha256sum|source archive|hardening flags|manual page|\<man\>|\<apt(-get)?\>|dpkg'
	named=$(grep -nEi "$lacks" "$text" | tr -d '\r')
	if [ -n "$named" ]; then
		# shellcheck disable=SC2001 # every line indented
		sed 's/^/    /' <<<"$named" >&2
		fail "$package: CHANGELOG.txt names what the zip does not have"
	fi
	echo "ok: $package: CHANGELOG.txt names nothing that the zip lacks"
	;;
*) fail "unknown check $what" ;;
esac
