#!/bin/bash
# The Polish texts spelled as hunspell's Polish dictionary has it, save the
# names in WORDS (file names, programs, encodings).  Commands, mazes and
# markup are not prose and are left out, nor is the line that points the
# English reader to the English guide.
#
# usage: spelling.sh WORDS TEXT...
#   TEXT  Markdown (*.md), a manual page (*.1.in), or plain text
#
# Without hunspell's Polish dictionary it says so and exits 77 (skipped).
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

words=$1
shift

prose() {
	# shellcheck disable=SC2016 # backquotes of Markdown, not of the shell
	case $1 in
	*.md) sed -e '/^    /d' -e '/^In English: /d' -e 's/`[^`]*`//g' -e 's/<!--.*-->//' -e '/^<!-- only: /d' -e '/^-->$/d' -e 's/](\([^)]*\))/]/g' "$1" ;;
	*.1.in) sed -e '/^\.EX/,/^\.EE/d' -e '/^\.\\"/d' -e '/^\.\(ad\|hy\|nr\)\>/d' \
		-e 's/^\.[A-Za-z]*//' -e 's/\\f[BIRP]//g' \
		-e 's/\\(..//g' -e 's/\\-/-/g' -e 's/@[A-Z_]*@//g' "$1" ;;
	*) cat "$1" ;;
	esac
}

if ! command -v hunspell >/dev/null || ! hunspell -D </dev/null 2>&1 | grep -q '/pl_PL$'; then
	echo "SKIPPED: the spelling, for want of hunspell's Polish dictionary (apt-get install hunspell hunspell-pl)"
	exit 77
fi
status=0
for text; do
	wrong=$(prose "$text" | hunspell -d pl_PL -p "$words" -l | sort -u) || exit 1
	if [ -n "$wrong" ]; then
		fail_later "$text: hunspell does not know: ${wrong//$'\n'/ }"
	else
		echo "ok: $text"
	fi
done
exit $status
