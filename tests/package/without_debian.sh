#!/bin/bash
# The program builds from the release's source archive without debian/, as
# a distribution that packages it its own way builds it: the archive
# unpacked as the README says, debian/ taken out, and the README's command
# run.  The build takes its version from CHANGELOG.md alone, the one the
# release has, and its Debian package's version is the one the release
# gives its .deb; the program shows the sample maze, and the manual pages,
# which know of no maintainer there, name no address.
#
# usage: without_debian.sh PACKAGES SOURCE_ARCHIVE VERSION DEB_VERSION SAMPLE SOURCE
#   PACKAGES     the release folder, which holds the source archive
#   SOURCE_ARCHIVE  its name
#   VERSION      the release's version; DEB_VERSION its .deb's
#   SAMPLE       what the program prints for the sample maze
#   SOURCE       the source tree the release was built from
#
# Exit status 77 where the release was built from an unpacked source
# archive, not a git checkout: it packs no source archive of its own.
set -u
archive=$1/$2 version=$3 deb_version=$4 sample=$5 source=$6

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
if [ ! -f "$archive" ] && [ ! -e "$source/.git" ]; then
	echo "skipped: $source is an unpacked source archive, and packs no source archive to build from"
	exit 77
fi
[ -f "$archive" ] || fail "no source archive: $archive"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-without-debian.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

mkdir labirynt-source
tar xzf "$archive" -C labirynt-source --strip-components=1 || fail "tar xzf $archive"
cd labirynt-source || exit 1
[ -d debian ] || fail "the source archive holds no debian/ to take out"
rm -r debian
cmake --workflow --preset run >"$work/said" 2>&1 || { cat "$work/said" >&2 && fail "cmake --workflow --preset run"; }
echo "ok: cmake --workflow --preset run built the program without debian/"

(cd examples && ../build/run/labirynt) >"$work/shown" || fail "build/run/labirynt did not run"
cmp -s "$sample" "$work/shown" || { diff "$sample" "$work/shown" >&2; fail "the sample maze shows wrong"; }

conf=build/run/pack.conf
grep -qxF "version=$version" "$conf" || fail "the build is $(grep '^version=' "$conf"), not $version"
grep -qxF "deb_version=$deb_version" "$conf" ||
	fail "the build names the Debian package $(grep '^deb_version=' "$conf"), not $deb_version"
for page in build/run/labirynt.1 build/run/labirynt.pl.1; do
	grep -qE "^\.TH LABIRYNT 1 [0-9-]+ \"labirynt ${version//+/\\+}\" " "$page" ||
		fail "$page is not of $version: $(grep '^\.TH' "$page")"
	! grep -n '@' "$page" || fail "$page names an address"
done
echo "ok: labirynt $version shows the sample maze; its pages are of $version and name no address," \
	"and its Debian package would be $deb_version"
