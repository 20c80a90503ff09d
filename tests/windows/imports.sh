#!/bin/bash
# Fails when the executable imports any DLL that Windows does not ship.
# usage: imports.sh OBJDUMP EXE
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

objdump=$1 exe=$2

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 1
if [ -z "$dlls" ]; then
	fail "no import table read from $exe"
fi
status=0
while read -r dll; do
	case ${dll,,} in
	# advapi32: the stack guard's random value comes from it
	kernel32.dll | msvcrt.dll | advapi32.dll) echo "ok: $dll" ;;
	*) fail_later "imports $dll" ;;
	esac
done <<<"$dlls"
exit $status
