#!/bin/bash
# Reads the executable's version resource back through Windows' own calls,
# the strings of every translation in UTF-8, and compares it with what the
# build put in.
# usage: version_info.sh EXPECTED -- [RUNNER...] VERSION_INFO EXE
set -u
expected=$1
shift 2
got=$("$@" | tr -d '\r') || {
	echo "FAIL: reading the version resource" >&2
	exit 1
}
if [ "$got" != "$(cat "$expected")" ]; then
	printf 'expected:\n%s\ngot:\n%s\n' "$(cat "$expected")" "$got" >&2
	echo "FAIL: version resource differs" >&2
	exit 1
fi
echo "$got"
