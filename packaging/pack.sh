#!/bin/bash
# Packs a release: the tar.gz (Linux) or zip (Windows) of the installed
# tree, the Debian package where the build made its program, and a
# SHA256SUMS file listing them.
#
# usage: pack.sh PACK_CONF OUTDIR
#   PACK_CONF  written by the build: names, version, paths, tools
#   OUTDIR     made anew; receives the archives and SHA256SUMS
#
# Two runs on the same commit give the same bytes, wherever the tree sits
# and whenever they run: every timestamp is SOURCE_DATE_EPOCH (by default
# the commit's time), owners are root, and every list of files is sorted.
set -euo pipefail
conf=$1 out=$2

# The settings are data: each line is KEY=VALUE, and the value is taken as
# it stands, quotes, dollars and backslashes included.
settings="name version summary maintainer source changelog build archive format cmake strip man man_pl docdir map deb_program"
for key in $settings; do
	unset "$key"
done
while IFS= read -r line || [ -n "$line" ]; do
	key=${line%%=*}
	case " $settings " in
	*" $key "*) printf -v "$key" '%s' "${line#*=}" ;;
	*) echo "pack: $conf: unknown setting '$key'" >&2 && exit 2 ;;
	esac
done <"$conf"
for key in $settings; do
	[ -n "${!key+set}" ] || { echo "pack: $conf: no setting '$key'" >&2 && exit 2; }
done

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
	SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
	if [ -z "$SOURCE_DATE_EPOCH" ]; then
		echo "pack: no commit to take the time from; set SOURCE_DATE_EPOCH to rebuild these archives exactly" >&2
		SOURCE_DATE_EPOCH=$(date +%s)
	fi
fi
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
umask 022

stage=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-pack.XXXXXX")
trap 'rm -rf "$stage"' EXIT
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Gives every file and folder under $1 the commit's time and plain modes.
normalise() {
	chmod -R u+rwX,go=rX "$1"
	find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# The user's guide for one platform (linux or windows): what is marked
# for another, or for the source tree alone, is left out.  Marks stand on
# lines of their own: <!-- only: PLATFORM... --> up to <!-- end -->.
guide() {
	PLATFORM=$1 awk '
		/^<!-- only: .* -->$/ {
			keep = index(" " $0 " ", " " ENVIRON["PLATFORM"] " ") > 0
			inside = 1
			next
		}
		/^<!-- end -->$/ { inside = 0; next }
		!inside || keep
	' "$2" | cat -s
}

# Both guides, for Linux, into the folder $1.
linux_guides() {
	for file in README.md README.pl.md; do
		guide linux "$source/$file" >"$1/$file"
	done
}

# Standard input as Notepad opens it on a double-click: CR LF line ends,
# and a byte order mark before UTF-8 text, so that every Notepad reads it
# right.
windows_text() {
	local text
	text=$(cat && echo .)
	if LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$text"; then
		printf '\357\273\277'
	fi
	printf '%s' "${text%.}" | sed 's/$/\r/'
}

# The complete source of the release, for the notices' relinking section:
# the commit's tree, as git archives it, byte for byte the same every time.
commit=$(git -C "$source" rev-parse --verify -q HEAD 2>/dev/null) || commit=
source_archive=
if [ -n "$map" ] && [ -n "$commit" ]; then
	source_archive=$name-$version-source.tar.gz
	git -C "$source" archive --format=tar --prefix="$name-$version/" "$commit" |
		gzip -9n >"$out/$source_archive"
elif [ -n "$map" ]; then
	echo "pack: no git checkout: the notices cannot point at the source archive" >&2
fi

# The archive of the installed tree, as `cmake --install` lays it out, with
# the guides for its platform and the notices of what the program links.
# Debian's strip, seeing SOURCE_DATE_EPOCH, also writes the commit's time
# into the exe's header.
"$cmake" --install "$build" --prefix "$stage/$archive" --strip >/dev/null
doc=$stage/$archive/$docdir
if [ -n "$map" ]; then
	program=$(cd "$stage" && find "$archive" -type f -perm -u+x -name "$name*" | head -n 1)
	bash "$source/packaging/notices.sh" "$map" "${program#*/}" "$name" "$version" \
		"$source_archive" "$commit" >"$doc/THIRD-PARTY-NOTICES"
fi
case $format in
tar.gz) linux_guides "$doc" ;;
zip)
	guide windows "$source/README.md" | windows_text >"$doc/README.txt"
	guide windows "$source/README.pl.md" | windows_text >"$doc/CZYTAJ.txt"
	rm "$doc/README.md" "$doc/README.pl.md"
	for file in LICENSE CHANGELOG.md THIRD-PARTY-NOTICES; do
		[ -f "$doc/$file" ] || continue
		windows_text <"$doc/$file" >"$doc/${file%.md}.txt"
		rm "$doc/$file"
	done
	;;
esac
normalise "$stage/$archive"
case $format in
tar.gz)
	tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
		--mtime="@$SOURCE_DATE_EPOCH" -cf - "$archive" | gzip -9n >"$out/$archive.tar.gz"
	;;
zip)
	# -X leaves out owners and the extra timestamps; zip stores local
	# time, hence TZ=UTC above.
	(cd "$stage" && find "$archive" -type f | sort | zip -X -D -9 -q "$out/$archive.zip" -@)
	;;
esac

# The Debian package, laid out as Debian's tools would.
debian_changelog() {
	# The newest entry is dated at the commit, so that it is always later
	# than the one before; older entries at the start of their day.  A
	# section that is not a release (## Unreleased) describes no version
	# in the package and is left out.
	# Strings reach awk through the environment: -v would read their
	# backslashes as escapes.
	NAME=$name VERSION=$version MAINTAINER=$maintainer NEWEST=@$SOURCE_DATE_EPOCH awk '
		function fail(why) {
			print "pack: " FILENAME ":" FNR ": " why > "/dev/stderr"
			failed = 1
			exit 1
		}
		function close_entry() {
			if (version == "")
				return
			cmd = "date -u -R -d " (entries == 1 ? ENVIRON["NEWEST"] : date)
			cmd | getline stamp
			close(cmd)
			printf "\n -- %s  %s\n", ENVIRON["MAINTAINER"], stamp
			version = ""
		}
		/^## / {
			close_entry()
			if ($2 !~ /^[0-9]+\.[0-9]+\.[0-9]+$/)
				next
			date = $3
			gsub(/[()]/, "", date)
			if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)
				fail("a release heading is \"## VERSION (YYYY-MM-DD)\"")
			if (entries == 0 && $2 != ENVIRON["VERSION"])
				fail("the newest release is " $2 ", the package " ENVIRON["VERSION"])
			if (entries > 0)
				print ""
			version = $2
			entries++
			printf "%s (%s) unstable; urgency=medium\n\n", ENVIRON["NAME"], version
			next
		}
		version == "" { next }
		/^- / { print "  * " substr($0, 3); next }
		/^  / { print "  " $0; next }
		END {
			if (failed)
				exit 1
			if (entries == 0)
				fail("no release section")
			close_entry()
		}
	' "$changelog"
}

debian_copyright() {
	local holder
	holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
	printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
	printf 'Upstream-Name: %s\n\nFiles: *\nCopyright: %s\nLicense: Expat\n' "$name" "$holder"
	sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /'
}

# What the program needs at run time, as dpkg-shlibdeps finds it; it wants
# to run where debian/control is, with the package's tree in debian/NAME.
debian_depends() {
	printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" \
		>"$stage/deb/debian/control"
	(cd "$stage/deb" && dpkg-shlibdeps -O "debian/$name/usr/bin/$name") |
		sed -n 's/^shlibs:Depends=//p'
}

# Kibibytes as dpkg-gencontrol counts them: each file rounded up, one for
# every other entry; the file system's block size plays no part.
installed_size() {
	find "$1" -mindepth 1 -printf '%y %s\n' |
		awk '{ n += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print n }'
}

if [ -n "$deb_program" ]; then
	root=$stage/deb/debian/$name
	doc=$root/usr/share/doc/$name
	install -D -m 0755 "$deb_program" "$root/usr/bin/$name"
	"$strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/$name"
	mkdir -p "$root/usr/share/man/man1" "$root/usr/share/man/pl/man1" "$doc/examples"
	gzip -9n <"$man" >"$root/usr/share/man/man1/$name.1.gz"
	gzip -9n <"$man_pl" >"$root/usr/share/man/pl/man1/$name.1.gz"
	cp "$source/examples/labirynt.txt" "$doc/examples/"
	linux_guides "$doc"
	debian_copyright >"$doc/copyright"
	debian_changelog | gzip -9n >"$doc/changelog.gz"
	arch=$(dpkg --print-architecture)
	mkdir -p "$root/DEBIAN"
	depends=$(debian_depends)
	cat >"$root/DEBIAN/control" <<-EOF
		Package: $name
		Version: $version
		Architecture: $arch
		Maintainer: $maintainer
		Installed-Size: $(installed_size "$root/usr")
		Depends: $depends
		Section: misc
		Priority: optional
		Description: $summary
		 labirynt reads a square maze of 10 x 10 cells from the file labirynt.txt
		 in the current working directory, where a capital X marks a wall, and
		 prints it as a table with the column numbers across the top and the row
		 numbers down the left.
		 .
		 A sample maze is in /usr/share/doc/$name/examples.
	EOF
	(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
	normalise "$root"
	dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${name}_${version}_$arch.deb" >/dev/null
fi

(cd "$out" && sha256sum -- $(ls) >"$stage/SHA256SUMS" && mv "$stage/SHA256SUMS" .)
(cd "$out" && find . -maxdepth 1 -type f -printf "%f %s bytes\n" | sort)
