#!/bin/bash
# Fails when dpkg-buildflags, asked for all of Debian's hardening, gives a
# compiler or linker flag that the build does not use.  Debugging, the
# optimisation level and the path map are the build type's business.
# Newer dpkg gives 32-bit architectures 64-bit file offsets and time as
# well: an ABI that Debian's libraries change to together, no protection.
# The program passes neither an offset nor a time to a library (the C++
# library opens and examines files with 64-bit offsets by itself), so it
# keeps the C library's own ABI, and those flags are named, not compared.
#
# usage: buildflags.sh USED [ARCH]
#   USED  the flags the build gives the program, one per line
#   ARCH  the Debian architecture whose compiler builds it, if not this
#         machine's
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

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
		-D_LARGEFILE_SOURCE | -D_FILE_OFFSET_BITS=64 | -D_TIME_BITS=64)
			echo "not compared: $what $flag, the ABI of ${arch:-this machine}'s libraries, no protection"
			continue
			;;
		esac
		if grep -qxF -- "$flag" "$used"; then
			echo "ok: $what $flag"
		else
			fail_later "dpkg-buildflags gives $what $flag; the build does not use it"
		fi
	done
done
exit $status
