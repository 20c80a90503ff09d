#!/bin/bash
# Fails when the executable imports any DLL that Windows does not ship.
# usage: imports.sh OBJDUMP EXE
set -u
objdump=$1 exe=$2

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 1
if [ -z "$dlls" ]; then
	echo "FAIL: no import table read from $exe" >&2
	exit 1
fi
status=0
while read -r dll; do
	case ${dll,,} in
	# advapi32: the stack guard's random value comes from it
	kernel32.dll | msvcrt.dll | advapi32.dll) echo "ok: $dll" ;;
	*)
		echo "FAIL: imports $dll" >&2
		status=1
		;;
	esac
done <<<"$dlls"
exit $status
