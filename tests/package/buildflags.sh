#!/bin/bash
# Fails when dpkg-buildflags, asked for all of Debian's hardening, gives a
# compiler or linker flag that the build does not use.  Debugging, the
# optimisation level and the path map are the build type's business.
#
# usage: buildflags.sh USED [ARCH]
#   USED  the flags the build gives the program, one per line
#   ARCH  the Debian architecture it is built for, if not this machine's
set -u
used=$1 arch=${2:-}
status=0
host=()
[ -z "$arch" ] || host=(DEB_HOST_ARCH="$arch")
for what in CPPFLAGS CXXFLAGS LDFLAGS; do
	flags=$(env "${host[@]}" DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $what) ||
		exit 1
	for flag in $flags; do
		case $flag in
		-g | -O? | -ffile-prefix-map=* | -fdebug-prefix-map=*) continue ;;
		esac
		if grep -qxF -- "$flag" "$used"; then
			echo "ok: $what $flag"
		else
			echo "FAIL: dpkg-buildflags gives $what $flag; the build does not use it" >&2
			status=1
		fi
	done
done
exit $status
