#!/bin/bash
# The Linux guide's commands for the tar.gz, pasted as a reader pastes them
# into a new terminal: in a home of their own, with the release's tar.gz in
# the download folder beside an older release's, which a wildcard in them
# would also match.  The build's own install, packed under the release's
# name, stands for the tar.gz.  The commands for copying the program and
# its manual pages under /usr/local, and removing them, run without sudo
# under a scratch prefix, and man must then find both pages there.
#
# usage: guide_commands.sh GUIDE CMAKE BUILD VERSION PROCESSOR SAMPLE MAZE LISTING
#   GUIDE      the guide as this build installs it (the tar.gz's copy)
#   BUILD      the build folder, installed with CMAKE
#   PROCESSOR  the processor of the archive's name: x86_64, aarch64
#   SAMPLE     the listing of the sample maze
#   MAZE       a maze of the reader's own, LISTING what the program prints
set -u
guide=$1 cmake=$2 build=$3 version=$4 processor=$5 sample=$6 maze=$7 listing=$8
status=0
fail() {
	echo "FAIL: $*" >&2
	status=1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-guide.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
home=$work/home

# The guide's blocks of commands, one a line with its lines joined by
# ";", continuation lines (after a backslash) kept with theirs.  On 64-bit
# ARM the guide says to type aarch64 for x86_64.
blocks=$(awk '/^    / { line = substr($0, 5); text = (text == "" ? line : text (cont ? " " : "\n") line)
		cont = sub(/ *\\$/, "", text); next }
	{ if (text != "") { gsub(/\n/, "\037", text); print text }; text = "" }
	END { if (text != "") { gsub(/\n/, "\037", text); print text } }' "$guide" |
	sed "s/x86_64/$processor/g")
block() { grep -E "$1" <<<"$blocks" | grep -E "$2" | head -n 1 | tr '\037' '\n'; }

unpack=$(block '^cd ~/[^/]*'$'\037''tar xzf' "Linux-$processor\\.tar\\.gz")
[ -n "$unpack" ] || { echo "FAIL: $guide: no commands that unpack the $processor tar.gz" >&2 && exit 1; }
downloads=$(sed -n '1s|^cd ~/||p' <<<"$unpack")
# shellcheck disable=SC2088 # the guide's own ~, matched as written
own=$(block '^cd ~/[^/]*'$'\037' "~/$downloads/.*Linux-$processor/bin/labirynt\$")
copy=$(block "Linux-$processor"$'\037''sudo install' .)
remove=$(block '^sudo rm /usr/local' .)
for what in own copy remove; do
	[ -n "${!what}" ] || fail "$guide: no '$what' commands for the $processor tar.gz"
done

# The release's tar.gz, and an older one beside it.
archive=labirynt-$version-Linux-$processor
mkdir -p "$home/$downloads" "$work/stage"
for release in "$archive" "labirynt-0.9.0-Linux-$processor"; do
	"$cmake" --install "$build" --prefix "$work/stage/$release" >/dev/null || exit 1
	tar -C "$work/stage" -czf "$home/$downloads/$release.tar.gz" "$release"
done

# A new terminal: a clean environment, started in the home folder.
paste_() {
	(cd "$home" && env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 bash -e -c "$1")
}

paste_ "$unpack" >"$work/out" 2>"$work/err" || fail "unpacking: $(cat "$work/err")"
cmp -s "$work/out" "$sample" || fail "the unpacking commands do not show the sample maze"
examples=$home/$downloads/$archive/share/doc/labirynt/examples
# shellcheck disable=SC2013 # a page's name is one word
for page in $(grep -o 'man -l [^` ]*' "$guide" | cut -d' ' -f3 | sort -u); do
	[ -f "$examples/$page" ] || fail "the guide's 'man -l $page' names no file"
done

if [ -n "$own" ]; then
	mkdir -p "$home/$(sed -n '1s|^cd ~/||p' <<<"$own")"
	cp "$maze" "$home/$(sed -n '1s|^cd ~/||p' <<<"$own")/labirynt.txt"
	paste_ "$own" >"$work/out" 2>"$work/err" || fail "own maze: $(cat "$work/err")"
	cmp -s "$work/out" "$listing" || fail "the commands for one's own maze do not show it"
fi

# sudo left out, /usr/local under the scratch folder.
local_=$work/usr/local
scratch() { sed -e 's/sudo //g' -e "s|/usr/local|$local_|g" <<<"$1"; }
if [ -n "$copy" ] && [ -n "$remove" ]; then
	paste_ "$(scratch "$copy")" 2>"$work/err" || fail "copying: $(cat "$work/err")"
	[ -x "$local_/bin/labirynt" ] || fail "the program is not in /usr/local/bin"
	MANPATH=$local_/share/man man -w labirynt >/dev/null 2>&1 || fail "man finds no page"
	MANPATH=$local_/share/man LC_ALL=C.UTF-8 man -L pl -w labirynt 2>/dev/null |
		grep -q '/pl/' || fail "man -L pl finds no Polish page"
	paste_ "$(scratch "$remove")" 2>"$work/err" || fail "removing: $(cat "$work/err")"
	left=$(find "$local_" -type f)
	[ -z "$left" ] || fail "left after removing: $left"
fi
[ "$status" -ne 0 ] || echo "ok: $guide: the $processor tar.gz's commands, pasted"
exit $status
