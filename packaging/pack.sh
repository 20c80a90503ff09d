#!/bin/bash
# Packs a release into OUTDIR: the archive of the installed tree (tar.gz on
# Linux, zip on Windows, its texts made for Notepad by guides.sh) with the
# notices of what the program links (notices.sh); the Windows installer
# (msi.sh); the Debian package, built by dpkg-buildpackage from the
# release's source archive, where the build names a Debian architecture,
# and the record of the system that built them, which lists every package
# file with its checksums (deb.sh); the source archive; SHA256SUMS; and the
# winget manifest (winget.sh) where the release maker gives the installer's
# address.
#
# usage: pack.sh PACK_CONF OUTDIR
#   PACK_CONF  written by the build: names, version, paths, architecture
#   OUTDIR     made anew
#
# Two runs give the same packages, wherever the tree sits and whenever they
# run, from a git checkout or from the release's source archive alike:
# every timestamp is SOURCE_DATE_EPOCH (by default the release commit's
# time), owners are root, and every list of files is sorted.  The record
# alone differs, by the date it was written.
set -euo pipefail
# shellcheck source=packaging/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
conf=$1 out=$2

# The settings this script reads (labirynt_pack_conf sets them all).
declare name version tag product_version commit time source_archive msi source build archive format cmake docdir map
labirynt_pack_conf "$conf"

# Whether the source is a git checkout of its own, not a folder that
# merely lies inside some other repository.
checkout=false
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) &&
	[ "$top" = "$(cd "$source" && pwd -P)" ] && checkout=true

# The release commit and its time are the build's (cmake/Release.cmake).
if $checkout && [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
	echo "pack: warning: uncommitted changes are in the archive but not in" \
		"the source archive and the Debian package" >&2
fi
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$time}
if [ -z "$SOURCE_DATE_EPOCH" ]; then
	echo "pack: the release commit is unknown: this is neither a git checkout nor an" \
		"unpacked source archive.  Set SOURCE_DATE_EPOCH to pack anyway." >&2
	exit 2
fi
[ -n "$commit" ] || echo "pack: the release commit is unknown: the notices cannot name it" >&2
export SOURCE_DATE_EPOCH LC_ALL=C TZ=UTC
# The package is what its source says: no flags or options of the
# caller's reach Debian's tools, whose record lists the environment they
# read, so that the locale and the core count stay out of it too.
# shellcheck disable=SC2046 # names of variables, split as words
unset LANG LANGUAGE $(compgen -e | grep '^DEB_' || true)
umask 022

stage=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-pack.XXXXXX")
trap 'rm -rf "$stage"' EXIT
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Debian's tools build in dist/SOURCE and leave what they make in dist/.
dist=$stage/dist
tree=$dist/$name-$version
mkdir -p "$dist"

# The complete source of the release, which the Debian package is built
# from and the notices point to for relinking: the commit's tree, as git
# archives it, byte for byte the same every time.  Built from that
# archive, the release has no git to make it, and the archive it came from
# is the one published: the tree itself is the source then.
if $checkout; then
	git -C "$source" archive --format=tar --prefix="$name-$version/" "$commit" |
		gzip -9n >"$out/$source_archive"
	tar -xzf "$out/$source_archive" -C "$dist"
else
	mkdir "$tree"
	tar -C "$source" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . |
		tar -C "$tree" -xf -
fi

# The archive of the installed tree, as `cmake --install` lays it out, with
# the notices of what the program links.  Debian's strip, seeing
# SOURCE_DATE_EPOCH, also writes the release's time into the exe's header.
"$cmake" --install "$build" --prefix "$stage/$archive" --strip >/dev/null
doc=$stage/$archive/$docdir
if [ -n "$map" ]; then
	program=$(cd "$stage" && find "$archive" -type f -perm -u+x -name "$name*" | head -n 1)
	bash "$source/packaging/notices.sh" "$map" "${program#*/}" "$name" "$version" \
		"$source_archive" "$commit" "$tag" >"$doc/THIRD-PARTY-NOTICES"
fi
# The zip's texts, for Notepad.
[ "$format" != zip ] || bash "$source/packaging/guides.sh" "$doc"
# Signed where the release maker has a certificate (packaging/sign.sh).
[ "$format" != zip ] || bash "$source/packaging/sign.sh" exe "$stage/$archive/$name.exe"
labirynt_normalise "$stage/$archive"
case $format in
tar.gz)
	tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
		--mtime="@$SOURCE_DATE_EPOCH" -cf - "$archive" | gzip -9n >"$dist/$archive.tar.gz"
	;;
zip)
	# No folder of its own: Windows' "Extract All" already makes one,
	# named after the zip.  -X leaves out owners and the extra
	# timestamps; zip stores local time, hence TZ=UTC above.
	(cd "$stage/$archive" && find . -type f | sed 's|^\./||' | sort |
		zip -X -D -9 -q "$dist/$archive.zip" -@)
	;;
esac
# The Windows installer, of the same tree as the zip.
if [ -n "$msi" ]; then
	bash "$source/packaging/msi.sh" "$source" "$stage/$archive" "$version" "$product_version" "$dist/$msi"
	bash "$source/packaging/sign.sh" msi "$dist/$msi"
fi

# The Debian package and the record, of the archive and the installer
# beside it.
bash "$source/packaging/deb.sh" "$conf" "$dist" "$out"
mv "$dist/$archive.$format" ${msi:+"$dist/$msi"} "$out/"

(cd "$out" && sha256sum -- * >"$stage/SHA256SUMS" && mv "$stage/SHA256SUMS" .)
# The Windows release's winget manifest, of the installer as SHA256SUMS
# lists it, at the address the release maker gives (LABIRYNT_INSTALLER_URL);
# without an address, none, as winget could not download the installer.
[ -z "$msi" ] || [ -z "${LABIRYNT_INSTALLER_URL:-}" ] ||
	bash "$source/packaging/winget.sh" "$out" "$version" "$LABIRYNT_INSTALLER_URL" >/dev/null
(cd "$out" && find . -maxdepth 1 -type f -printf "%f %s bytes\n" | sort)
