#!/bin/bash
# The Debian side of a release, as a distributor meets it.
#
# usage: debian_build.sh source PACKAGES SOURCE
#          the source archive of PACKAGES (or, where the release was packed
#          from an unpacked source archive, SOURCE itself) is the upstream
#          tarball of a Debian source package: unpacked beside it, renamed
#          labirynt_VERSION.orig.tar.gz, dpkg-source makes a 3.0 (quilt)
#          .dsc of it, and that unpacks to the same tree; and it names the
#          commit, not the refs
#        debian_build.sh build LOG ARCH DEB_VERSION
#          the log of dpkg-buildpackage that made the .deb: every compile
#          line carries dpkg-buildflags' flags and no fortify level of the
#          project's, a native build ran the program's tests, and the
#          build inside named the package by its version, DEB_VERSION, as
#          the release stamped it, not stamped again
set -u
what=$1
shift

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-debian.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

case $what in
source)
	packages=$1 source=$2
	archive=$(cd "$packages" && printf '%s\n' * | grep -- '-source\.tar\.gz$')
	mkdir "$work/unpacked"
	if [ -z "$archive" ]; then
		# Packed from an unpacked source archive: the tree is its content.
		archive=labirynt-source.tar.gz
		tar -C "$source" --exclude='./build*' --exclude=./.git --exclude='./obj-*' \
			--transform='s|^\.|labirynt|' -czf "$work/$archive" .
		packages=$work
	fi
	tar -xzf "$packages/$archive" -C "$work/unpacked"
	tree=$(ls -d "$work"/unpacked/*/)
	# What git archive wrote into it depends on the commit alone, never on
	# the clone's branches and tags.
	if [ "$packages" != "$work" ]; then
		grep -qxE '[0-9a-f]{40} [0-9]+' "$tree/packaging/commit" ||
			fail "packaging/commit of $archive holds more than the commit and its time: $(cat "$tree/packaging/commit")"
		echo "ok: packaging/commit holds the commit and its time alone"
	fi
	# The source archive is the upstream tarball, under Debian's name.
	version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
	orig=labirynt_${version%-*}.orig.tar.gz
	cp "$packages/$archive" "$work/unpacked/$orig"
	(cd "$tree" && dpkg-source -b .) >"$work/source.log" 2>&1 ||
		{ cat "$work/source.log" >&2; fail "dpkg-source -b in the unpacked source archive"; }
	dsc=$(ls "$work"/unpacked/*.dsc) || fail "dpkg-source made no .dsc"
	grep -q '^Format: 3.0 (quilt)$' "$dsc" || fail "$(basename "$dsc") is not 3.0 (quilt)"
	grep -qF " $(sha256sum <"$packages/$archive" | cut -d' ' -f1) $(stat -c %s "$packages/$archive") $orig" "$dsc" ||
		fail "$(basename "$dsc") does not take $archive as $orig"
	echo "ok: dpkg-source -b made $(basename "$dsc"), with $archive as $orig"
	(cd "$work" && dpkg-source -x "$dsc" extracted) >"$work/extract.log" 2>&1 ||
		{ cat "$work/extract.log" >&2; fail "dpkg-source -x $(basename "$dsc")"; }
	# dpkg-source leaves out git's own files, as it does every VCS's.
	diff -r -x '.git*' -x .pc "$tree" "$work/extracted" || fail "the .dsc unpacks to another tree"
	echo "ok: $(basename "$dsc") unpacks to the same tree"
	;;
build)
	log=$1 arch=$2 deb_version=$3
	[ -s "$log" ] || fail "no log of dpkg-buildpackage at $log"
	named=$(grep -oE -- '-D DEB_VERSION=[^ ]+' "$log" | sort -u)
	[ "$named" = "-D DEB_VERSION=$deb_version" ] ||
		fail "the build inside named the package ${named:-nothing}, not $deb_version"
	echo "ok: the build inside named the package $deb_version"
	grep -E '(-c|-o) [^ ]*\.(o|cpp)( |$)' "$log" | grep -E 'g\+\+|c\+\+' >"$work/compiles" ||
		fail "the log shows no compile line"
	echo "$(wc -l <"$work/compiles") compile lines"
	for what in CPPFLAGS CXXFLAGS; do
		for flag in $(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $what); do
			case $flag in -ffile-prefix-map=* | -fdebug-prefix-map=*) continue ;; esac
			grep -vqF -- " $flag" "$work/compiles" &&
				fail "a compile line lacks $what $flag: $(grep -vF -- " $flag" "$work/compiles" | head -n 1)"
		done
	done
	echo "ok: every compile line carries dpkg-buildflags' CPPFLAGS and CXXFLAGS"
	! grep -q -e '-U_FORTIFY_SOURCE' -e '-D_FORTIFY_SOURCE=[0-9]* .*-D_FORTIFY_SOURCE' "$work/compiles" ||
		fail "a compile line sets its own fortify level: $(grep -m 1 -e '-U_FORTIFY_SOURCE' "$work/compiles")"
	echo "ok: no fortify level of the project's"
	if [ "$arch" = "$(dpkg --print-architecture)" ]; then
		grep -E '^100% tests passed, 0 tests failed out of [1-9]' "$log" ||
			fail "the native Debian build ran no tests"
	else
		! grep -q "tests passed" "$log" ||
			fail "the cross build of the .deb ran the program's tests, which it cannot run"
		echo "ok: the cross build left the tests out"
	fi
	;;
*) fail "unknown check $what" ;;
esac
