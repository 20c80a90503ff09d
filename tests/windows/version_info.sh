#!/bin/bash
# Reads the executable's version resource back through Windows' own calls,
# the strings of every translation in UTF-8, and compares it with what the
# build put in.
# usage: version_info.sh EXPECTED -- [RUNNER...] VERSION_INFO EXE
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

expected=$1
shift 2
got=$("$@" | tr -d '\r') || fail "reading the version resource"
if [ "$got" != "$(cat "$expected")" ]; then
	printf 'expected:\n%s\ngot:\n%s\n' "$(cat "$expected")" "$got" >&2
	fail "version resource differs"
fi
echo "$got"
