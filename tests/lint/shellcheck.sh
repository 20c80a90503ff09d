#!/bin/bash
# Every shell script of the source, checked by shellcheck at its default
# severity: the scripts named *.sh and those that start with a shell's #!
# line (.ci/run, packaging/release).  A finding that is meant stays, with a
# directive and its reason on the line before it.
#
# usage: shellcheck.sh SOURCE SHELLCHECK
#   SHELLCHECK  the program, or a name ending in NOTFOUND: then the test is
#               skipped (status 77)
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

source=$1 shellcheck=$2

if [[ $shellcheck == *NOTFOUND || ! -x $shellcheck ]]; then
	echo "skipped: shellcheck is not installed (Debian package shellcheck)"
	exit 77
fi
cd "$source" || exit 1
# The files of the commit where there is one; in an unpacked source
# archive, every file but the builds'.
if git rev-parse --show-toplevel 2>/dev/null | grep -qxF "$(pwd -P)"; then
	files=$(git ls-files)
else
	files=$(find . -path ./build -prune -o -path './obj-*' -prune -o -type f -print | sed 's|^\./||' | sort)
fi
scripts=()
while IFS= read -r file; do
	[ -f "$file" ] || continue
	case $file in
	*.sh) scripts+=("$file") ;;
	*) head -n 1 "$file" | grep -qE '^#! *(/usr)?/bin/(env +)?(ba)?sh\>' && scripts+=("$file") ;;
	esac
done <<<"$files"
[ ${#scripts[@]} -gt 0 ] || fail "no shell script found in $source"
"$shellcheck" --version | sed -n 's/^version: /shellcheck /p'
echo "checking ${#scripts[@]} scripts, $(cat "${scripts[@]}" | wc -l) lines"
"$shellcheck" --external-sources --source-path=SCRIPTDIR -- "${scripts[@]}"
