#!/bin/bash
# Runs the real executable in a fresh, empty working directory and compares
# its whole standard output, byte for byte, and its exit status.
#
# usage: run.sh [--crlf] MODE INPUT EXPECTED -- COMMAND...
#   MODE      file     INPUT becomes labirynt.txt
#             none     there is no labirynt.txt
#             dir      labirynt.txt is a directory
#             ignored  as file, with arguments, environment and a standard
#                      input that never ends, none of which may matter
#             closed   as file, with standard output a pipe nobody reads
#             here     run in the folder INPUT, as it is
#   INPUT     the maze file, the folder for here, or - for none
#   EXPECTED  the listing expected, with line feeds
#   --crlf    every line is expected to end with CR LF (Windows)
set -u

crlf=0
if [ "$1" = --crlf ]; then
	crlf=1
	shift
fi
mode=$1 input=$2 expected=$3
shift 4

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-e2e.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
# What the program (or valgrind running it) said on standard error is part
# of the story of a failure.
fail_telling() {
	if [ -s "$work/stderr" ]; then
		echo "standard error:" >&2
		cat "$work/stderr" >&2
	fi
	fail "$@"
}

case $mode in
file | ignored | closed) cp "$input" "$work/labirynt.txt" || exit 1 ;;
here) [ -f "$input/labirynt.txt" ] || fail "no labirynt.txt in $input" ;;
dir) mkdir "$work/labirynt.txt" ;;
none) ;;
*) fail "unknown mode $mode" ;;
esac

rundir=$work
[ "$mode" = here ] && rundir=$input
cd "$rundir" || exit 1
case $mode in
closed)
	# The reader ends before the program starts, so every write fails.
	exec {pipe}> >(exec true)
	wait $!
	"$@" 1>&"$pipe" 2>"$work/stderr"
	status=$?
	exec {pipe}>&-
	[ "$status" -eq 0 ] || fail_telling "exit status $status with no reader on standard output"
	exit 0
	;;
ignored)
	exec {never}< <(exec sleep 120 2>/dev/null)
	feeder=$!
	LABIRYNT=x HOME=/nonexistent timeout 60 "$@" -h --help labirynt.txt 5 \
		<&"$never" >"$work/stdout" 2>"$work/stderr"
	status=$?
	kill "$feeder" 2>/dev/null
	exec {never}<&-
	;;
*)
	timeout 60 "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
	status=$?
	;;
esac

[ "$status" -eq 0 ] || fail_telling "exit status $status"
if [ "$crlf" -eq 1 ]; then
	sed 's/$/\r/' "$expected" >"$work/want"
else
	cp "$expected" "$work/want"
fi
if ! cmp -s "$work/want" "$work/stdout"; then
	echo "expected:" >&2
	cat -A "$work/want" >&2
	echo "got:" >&2
	cat -A "$work/stdout" >&2
	fail_telling "standard output differs"
fi
echo "ok: $mode $(basename "$input")"
