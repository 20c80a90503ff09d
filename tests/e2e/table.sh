#!/bin/bash
# Both readers of the end-to-end table stop at a table gone wrong: CMake's
# (cases.cmake) and the autopkgtest's (debian/tests/installed-program, on
# PROGRAM, found on PATH as the installed one is).  Each breakage below is
# made in a scratch copy of the table, beside copies of its files; the
# table as it stands must pass both, every row run.  A tree without
# debian/ has CMake's reader alone.
#
# usage: table.sh SOURCE CMAKE PROGRAM
set -u
source=$1 cmake=$2 program=$3

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-table.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tmp"
ln -s "$program" "$work/bin/labirynt"

tree=$work/tree table=$work/tree/tests/e2e/cases.list
# The copy of the tree the table is read in, with the table broken by the
# sed script $1.
scratch() {
	rm -rf "$tree"
	mkdir -p "$tree/tests"
	cp -r "$source/tests/e2e" "$tree/tests/"
	cp -r "$source/examples" "$tree/"
	sed -E -i "$1" "$table"
}
# What each reader says of the table: cmake's status and words, and the
# autopkgtest's lines about the cases.
cmake_reads() { "$cmake" -D "TABLE=$table" -D "SOURCE=$tree" -P "$source/tests/e2e/cases.cmake" >"$work/cmake" 2>&1; }
reader=$source/debian/tests/installed-program
autopkgtest=true
[ -f "$reader" ] || { autopkgtest=false && echo "no $reader: CMake's reader alone"; }
autopkgtest_reads() {
	(cd "$tree" && PATH=$work/bin:$PATH AUTOPKGTEST_TMP=$work/tmp bash "$reader") \
		>"$work/autopkgtest" 2>&1
	grep -E '^(ok|FAIL): e2e\.|cases\.list|cases in' "$work/autopkgtest" | grep -v '^ok: e2e\.encoding\.' >"$work/said"
}

status=0
rows=$(grep -cvE '^[[:space:]]*(#|$)' "$source/tests/e2e/cases.list")
scratch ''
cmake_reads || { cat "$work/cmake" >&2 && fail_later "cmake does not read the table as it stands"; }
if $autopkgtest; then
	autopkgtest_reads
	! grep -q '^FAIL' "$work/said" || { cat "$work/said" >&2 && fail_later "the autopkgtest fails the table as it stands"; }
	grep -qx "[0-9]* passed, [0-9]* failed; $rows of the $rows cases in $table ran" "$work/autopkgtest" ||
		{ tail -n 1 "$work/autopkgtest" >&2 && fail_later "the autopkgtest did not run all $rows rows"; }
	[ "$(grep -c '^ok: e2e\.' "$work/said")" -eq "$rows" ] || fail_later "the autopkgtest passed not $rows cases"
fi
[ "$status" -ne 0 ] || echo "ok: the readers read the $rows rows of the table as it stands"

# what is broken|the sed script that breaks it
breakages=(
	"a row without its listing|s/^(crlf +[a-z]+ +[^ ]+) +[^ ]+\$/\\1/"
	"a row with a fifth column|s/^(sample .*)\$/\\1 more/"
	"a name out of form|s/^closed_pipe /closed-pipe /"
	"a mode run.sh lacks|s/^(no_file +)none/\\1nowhere/"
	"a maze that is not there|s/five_lines_crlf\\.txt/five_lines_gone.txt/"
	"a listing that is not there|s/ctrl_z\\.expected/ctrl_z_gone.expected/"
	"a row dropped|/^ctrl_z /d"
)
for breakage in "${breakages[@]}"; do
	what=${breakage%%|*}
	scratch "${breakage#*|}"
	cmp -s "$source/tests/e2e/cases.list" "$table" && { fail_later "$what: the sed script changed nothing" && continue; }
	if cmake_reads; then
		fail_later "$what: cmake read the table"
	elif ! grep -q 'cases\.list' "$work/cmake"; then
		cat "$work/cmake" >&2
		fail_later "$what: cmake stopped without naming the table"
	fi
	if $autopkgtest; then
		autopkgtest_reads
		grep -q '^FAIL: .*cases\.list' "$work/said" ||
			{ cat "$work/said" >&2 && fail_later "$what: the autopkgtest did not fail the table"; }
	fi
	[ "$status" -ne 0 ] || echo "ok: $what: the readers stop"
done
exit $status
