#!/bin/bash
# Makes the release archive, unpacks it into an empty folder, checks what it
# holds, and runs the program from there on the sample maze.
#
# usage: check.sh [--crlf] CPACK CONFIG MAZE EXPECTED EXE FILE... -- [RUNNER...]
#   CONFIG    the build tree's CPackConfig.cmake
#   EXE       the executable's path inside the archive
#   FILE...   every other file the archive must hold, and nothing more
set -u

crlf=()
if [ "$1" = --crlf ]; then
	crlf=(--crlf)
	shift
fi
cpack=$1 config=$2 maze=$3 expected=$4 exe=$5
shift 5
want_files=("$exe")
while [ $# -gt 0 ] && [ "$1" != -- ]; do
	want_files+=("$1")
	shift
done
shift

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-package.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 ||
	{ cat "$work/cpack.log" >&2; fail "cpack"; }
archives=("$work"/out/*.tar.gz "$work"/out/*.zip)
archives=($(ls "${archives[@]}" 2>/dev/null))
[ ${#archives[@]} -eq 1 ] || fail "expected one archive, found ${#archives[@]}"
echo "archive: $(basename "${archives[0]}") ($(stat -c %s "${archives[0]}") bytes)"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "${archives[0]}") || fail "cannot unpack"
got=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${want_files[@]}" | sort)
[ "$got" = "$want" ] || fail "archive holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$want"

# Run and compared exactly as the end-to-end cases are; not exec'd, so the
# trap still removes the unpacked copy.
bash "$(dirname "$0")/../e2e/run.sh" "${crlf[@]}" file "$maze" "$expected" \
	-- "$@" "$work/unpacked/$exe"
