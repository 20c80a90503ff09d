#!/bin/bash
# Makes the Debian package and the record of the system that built the
# release (the .buildinfo, written by dpkg-genbuildinfo), from the unpacked
# source archive DIST/NAME-VERSION, and moves them into OUTDIR.  Where the
# build names no Debian architecture, the record alone, of the archive
# and the installer that lie in DIST.  The record lists every package file
# with its checksums: the archive (and the installer) beside the package.
#
# usage: deb.sh PACK_CONF DIST OUTDIR
#   PACK_CONF  written by the build: names, version, commit, paths,
#              architecture
#   DIST       holds the unpacked source archive and the archive,
#              ARCHIVE.FORMAT, of PACK_CONF, and its installer where it
#              names one
#
# Run by pack.sh, with SOURCE_DATE_EPOCH, LC_ALL=C and TZ=UTC set and
# nothing of the caller's DEB_* settings.
set -euo pipefail
# Its faults are the packing's, and read as pack.sh's own.
labirynt_me=pack
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/lib.sh"
[ $# -eq 3 ] || { echo "usage: deb.sh PACK_CONF DIST OUTDIR" >&2 && exit 2; }
: "${SOURCE_DATE_EPOCH:?deb.sh: SOURCE_DATE_EPOCH is not set}"
conf=$1 dist=$2 out=$3
# The settings this script reads (labirynt_pack_conf sets them all).
declare name version tag deb_version commit msi deb record build archive format deb_arch record_arch profile
labirynt_pack_conf "$conf"
tree=$dist/$name-$version
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian's tools build the package, as a distributor would from the
# source archive, and write the record, of the version debian/changelog
# gives them: packaging/changelog.sh writes it with CHANGELOG.md's, and
# the record read back below must be of the build's.  A snapshot of a
# development version gets its own Debian version (cmake/Release.cmake),
# written with dch into this copy alone.
if [ -z "$tag" ] && [ "$deb_version" != "$version-1" ]; then
	signer=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Maintainer)
	(cd "$tree" && labirynt_signer "$signer" && dch --no-conf --newversion "$deb_version" --distribution UNRELEASED \
			"Snapshot of commit ${commit:-(unknown)}." >/dev/null 2>&1) ||
		fail "dch cannot set the snapshot's version, $deb_version"
	labirynt_dch_date "$tree/debian/changelog" "$SOURCE_DATE_EPOCH"
	labirynt_normalise "$tree/debian"
fi
# The record names both lists of what built the files: debian/control's
# Build-Depends, and the project's tools (packaging/tools.control), which
# dpkg-genbuildinfo reads as Build-Depends-Arch of a copy of the former.
tools=$work/record.control
perl "$labirynt_top/packaging/control" record "$tree/debian/control" "$tree/packaging/tools.control" >"$tools"
added="dpkg-distaddfile $archive.$format byhand -"
if [ -n "$deb_arch" ]; then
	# The release ships the package alone; Debian's archive keeps the
	# debugging symbols' package that a Debian build makes.
	export DEB_BUILD_OPTIONS=noautodbgsym
	# The Debian build runs the program's tests where it can run the
	# program: not across architectures.  A rebuild that compares what is
	# packed leaves them out too (packaging/verify sets LABIRYNT_NOCHECK).
	if [ "$deb_arch" != "$(dpkg --print-architecture)" ] || [ -n "${LABIRYNT_NOCHECK:-}" ]; then
		profile=${profile:+$profile,}nocheck
		DEB_BUILD_OPTIONS="nocheck $DEB_BUILD_OPTIONS"
	fi
	# The record lists the archive beside the package.
	(cd "$tree" && dpkg-buildpackage -b -us -uc --jobs=1 --host-arch="$deb_arch" \
		${profile:+--build-profiles="$profile"} --buildinfo-option="-c$tools" \
		--hook-buildinfo="$added") >"$build/dpkg-buildpackage.log" 2>&1 ||
		{ cat "$build/dpkg-buildpackage.log" >&2 && exit 1; }
	[ -f "$dist/$deb" ] || fail "the Debian build made no $deb: debian/changelog is not at $deb_version;" \
		"bash packaging/changelog.sh release VERSION (or open NEXT) writes both changelogs"
	mv "$dist/$deb" "$out/"
else
	(cd "$tree" && $added && { [ -z "$msi" ] || dpkg-distaddfile "$msi" byhand -; } &&
		DEB_BUILD_PROFILES="${profile:+${profile//,/ } }nocheck" dpkg-genbuildinfo --build=any \
			-c"$tools" -O"../$record")
	# dpkg-genbuildinfo names the package and the architecture of .debs
	# alone.  The archive holds the program that a package of this name
	# would, built for the Debian architecture of its code, or, for a
	# system that is none of Debian's (Windows), for none in particular:
	# "all", as deb-buildinfo(5) says of what does not depend on one.
	# Its version is debian/changelog's, which must be the build's.
	perl -MDpkg::Control -e '
		my $c = Dpkg::Control->new(type => CTRL_FILE_BUILDINFO);
		$c->load($ARGV[0]) or exit 1;
		$c->{Version} eq $ARGV[3] or die "pack: debian/changelog is at $c->{Version}, the build at $ARGV[3];"
			. " bash packaging/changelog.sh release VERSION (or open NEXT) writes both changelogs\n";
		$c->{Binary} = $ARGV[1];
		$c->{Architecture} = $ARGV[2];
		$c->save($ARGV[0]);
	' "$dist/$record" "$name" "${record_arch:-all}" "$deb_version"
fi
mv "$dist/$record" "$out/"
