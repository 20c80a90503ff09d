#!/bin/bash
# RELEASING.md's list of the files that a release, verify and CI go
# through, held against what those commands run: every file of the
# repository that .ci/run, packaging/release or packaging/verify runs, and
# whatever those files run in turn, is on the list, after a file that runs
# it; and the list names at most 10 files, each of which is there.  The
# scripts are read, not the guide's prose: a file is run where a line (not
# a comment) has bash, sh, source, . or exec before its path, the path
# (with a slash) at the start of a command, or cmake -P before it; its path taken from the
# top of the source, or from the folder of the script that runs it, as a
# script runs a copy of its neighbour.  cmake --workflow, --preset and
# --list-presets go through CMakePresets.json.
#
# usage: release_files.sh TOP
#   TOP  the top of the source, which holds RELEASING.md
set -u
top=${1:?usage: release_files.sh TOP}
guide=$top/RELEASING.md
heading='## The files a release goes through'
limit=10
roots=(.ci/run packaging/release packaging/verify)
status=0
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

[ -f "$guide" ] || fail "no $guide"
# The list: the numbered items under the heading, up to the next heading,
# each starting with its file's path in backquotes.
mapfile -t listed < <(awk -v heading="$heading" '
	$0 == heading { on = 1; next }
	on && /^#/ { exit }
	on && /^[0-9]+\. / { if (match($0, /`[^`]+`/)) print substr($0, RSTART + 1, RLENGTH - 2); else print "?" }' "$guide")
[ ${#listed[@]} -gt 0 ] || fail "$guide has no numbered list under \"$heading\""
[ ${#listed[@]} -le $limit ] ||
	fail_later "RELEASING.md lists ${#listed[@]} files, more than $limit: ${listed[*]}"
for file in "${listed[@]}"; do
	[ -f "$top/$file" ] || fail_later "RELEASING.md lists $file, which is no file of the repository"
done

# Whether FILE is a script of the repository: a shell script (named .sh,
# or with a shell's #! line or shellcheck's shell directive) or CMake's.
script() {
	[ -f "$top/$1" ] || return 1
	case $1 in
	*.sh | *.cmake) return 0 ;;
	esac
	head -n 1 "$top/$1" | grep -qE '^(#!.*/(env )?(ba)?sh\b|# shellcheck shell=)'
}

# The repository's script that a word of a script names, from the top or
# from the script's folder, the longest that is one; nothing otherwise.
# usage: resolve WORD FOLDER
resolve() {
	local word=${1//[\"\']/} folder=$2 part candidate
	part=$word
	while :; do
		candidate=$part
		while [[ $candidate == ./* || $candidate == ../* ]]; do
			candidate=${candidate#*/}
		done
		if [[ -n $candidate && $candidate != *'$'* && $candidate != /* && $candidate != build/* ]]; then
			script "$candidate" && { echo "$candidate" && return; }
			[ "$folder" != . ] && script "$folder/$candidate" && { echo "$folder/$candidate" && return; }
		fi
		[[ $part == */* ]] || return 0
		part=${part#*/}
	done
}

# The files that FILE runs, one a line.
# usage: runs FILE
# A word: no blank or operator outside a $(...), which may hold both.
word='([^][:space:];|&()<>]|\$\([^)]*\))+'
runs() {
	local file=$1 found
	grep -vE '^[[:space:]]*#' "$top/$file" | {
		grep -oE "(^|[^[:alnum:]_./-])(bash|sh|source|exec|\\.)[[:space:]]+$word" | awk '{ print $NF }'
		grep -vE '^[[:space:]]*#' "$top/$file" |
			grep -oE "(^|[;&|(!]|then|do|else)[[:space:]]*\"?(\\./)?[[:alnum:]_.\$]$word" |
			sed -E 's/^([;&|(!]|then|do|else)?[[:space:]]*//' | grep /
		grep -vE '^[[:space:]]*#' "$top/$file" | grep -oE "cmake[[:space:]]+-P[[:space:]]+$word" | awk '{ print $NF }'
	} | while IFS= read -r found; do
		resolve "$found" "$(dirname "$file")"
	done
	grep -vE '^[[:space:]]*#' "$top/$file" | grep -qE 'cmake([[:space:]].*)?[[:space:]]--(workflow|preset|list-presets)' &&
		echo CMakePresets.json
	return 0
}

# Every file reached from the roots, each with the files that run it.
declare -A runners=()
queue=("${roots[@]}")
for root in "${roots[@]}"; do
	runners[$root]=''
done
order=()
while [ ${#queue[@]} -gt 0 ]; do
	file=${queue[0]}
	queue=("${queue[@]:1}")
	order+=("$file")
	[[ $file == *.json ]] && continue
	while IFS= read -r ran; do
		[ "$ran" != "$file" ] || continue
		if [ -z "${runners[$ran]+set}" ]; then
			queue+=("$ran")
			runners[$ran]=$file
		elif [[ " ${runners[$ran]} " != *" $file "* ]]; then
			runners[$ran]+=" $file"
		fi
	done < <(runs "$file" | sort -u)
done

for file in "${order[@]}"; do
	echo "$file${runners[$file]:+ (run by ${runners[$file]# })}"
done
# On the list, and after a file that runs it.
position() {
	local i
	for i in "${!listed[@]}"; do
		[ "${listed[$i]}" != "$1" ] || { echo "$i" && return; }
	done
	echo -1
}
for file in "${order[@]}"; do
	at=$(position "$file")
	if [ "$at" -lt 0 ]; then
		fail_later "RELEASING.md's list omits $file${runners[$file]:+, which ${runners[$file]# } runs}"
		continue
	fi
	[ -n "${runners[$file]}" ] || continue
	earlier=false
	for runner in ${runners[$file]}; do
		runner_at=$(position "$runner")
		[ "$runner_at" -lt 0 ] || [ "$runner_at" -ge "$at" ] || earlier=true
	done
	$earlier || fail_later "RELEASING.md lists $file before every file that runs it (${runners[$file]# })"
done
[ "$status" -ne 0 ] || echo "ok: RELEASING.md lists, in ${#listed[@]} files, every file that a release, verify and CI run"
exit $status
