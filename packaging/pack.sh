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
# shellcheck source=/dev/null
. "$conf"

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

# The archive of the installed tree, as `cmake --install` lays it out.
# Debian's strip, seeing SOURCE_DATE_EPOCH, also writes the commit's time
# into the exe's header.
"$cmake" --install "$build" --prefix "$stage/$archive" --strip >/dev/null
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
	# than the one before; older entries at the start of their day.
	awk -v name="$name" -v maintainer="$maintainer" -v newest="@$SOURCE_DATE_EPOCH" '
		function close_entry() {
			if (version == "")
				return
			cmd = "date -u -R -d " (entries == 1 ? newest : date)
			cmd | getline stamp
			close(cmd)
			printf "\n -- %s  %s\n", maintainer, stamp
		}
		/^## / {
			close_entry()
			if (version != "")
				print ""
			version = $2
			entries++
			date = $3
			gsub(/[()]/, "", date)
			printf "%s (%s) unstable; urgency=medium\n\n", name, version
			next
		}
		version == "" { next }
		/^- / { print "  * " substr($0, 3); next }
		/^  / { print "  " $0; next }
		END { close_entry() }
	' "$source/CHANGELOG.md"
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
	mkdir -p "$root/usr/share/man/man1" "$doc/examples"
	gzip -9n <"$man" >"$root/usr/share/man/man1/$name.1.gz"
	cp "$source/examples/labirynt.txt" "$doc/examples/"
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
