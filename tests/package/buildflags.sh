#!/bin/bash
# Fails when dpkg-buildflags, asked for all of Debian's hardening, gives a
# compiler or linker flag that the build does not use.  Debugging, the
# optimisation level and the path map are the build type's business.
#
# usage: buildflags.sh USED
#   USED  the flags the build gives the program, one per line
set -u
used=$1
status=0
for what in CPPFLAGS CXXFLAGS LDFLAGS; do
	flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $what) || exit 1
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
