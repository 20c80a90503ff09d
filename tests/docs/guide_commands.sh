#!/bin/bash
# The Linux guide's commands for the tar.gz, pasted as a reader pastes them
# into a new terminal: in a home of their own, with the release's tar.gz in
# the download folder beside an older release's, which a wildcard in them
# would also match; and again in a home without that folder, as on a
# system without a desktop, where the guide's commands make it and bring
# the file in from a USB stick.  The build's own install, packed under the
# release's name, stands for the tar.gz.
#
# The commands for copying the program, its manual pages and the sample
# maze under /usr/local, and removing them, run without sudo under a
# scratch /usr/local, laid out as Debian makes it, and once more with
# another program's files in it: the copy must make the manual page's
# example work, and the removal must leave the folder as it found it.  man
# comes with the package man-db, which the README does not install:
# without it, everything else is still checked, and the test then reports
# itself skipped (status 77) rather than passed.
#
# usage: guide_commands.sh GUIDE CMAKE BUILD VERSION PROCESSOR SAMPLE MAZE LISTING
#   GUIDE      the guide as this build installs it (the tar.gz's copy)
#   BUILD      the build folder, installed with CMAKE
#   PROCESSOR  the processor of the archive's name: x86_64, aarch64
#   SAMPLE     the listing of the sample maze
#   MAZE       a maze of the reader's own, LISTING what the program prints
set -u
guide=$1 cmake=$2 build=$3 version=$4 processor=$5 sample=$6 maze=$7 listing=$8
status=0 skipped=
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-guide.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The guide's blocks of commands, one a line with its lines joined by
# ";", continuation lines (after a backslash) kept with theirs.  Blocks
# inside a list item are indented further.  On 64-bit ARM the guide says
# to type aarch64 for x86_64.
blocks=$(awk '/^    / { line = $0; sub(/^ +/, "", line); text = (text == "" ? line : text (cont ? " " : "\n") line)
		cont = sub(/ *\\$/, "", text); next }
	{ if (text != "") { gsub(/\n/, "\037", text); print text }; text = "" }
	END { if (text != "") { gsub(/\n/, "\037", text); print text } }' "$guide" |
	sed "s/x86_64/$processor/g")
block() { grep -E "$1" <<<"$blocks" | grep -E "$2" | head -n 1 | tr '\037' '\n'; }

unpack=$(block '^cd ~/[^/]*'$'\037''tar xzf' "Linux-$processor\\.tar\\.gz")
[ -n "$unpack" ] || fail "$guide: no commands that unpack the $processor tar.gz"
downloads=$(sed -n '1s|^cd ~/||p' <<<"$unpack")
# The home folder as the guide writes it, not as this shell would expand it.
home_='~'
own=$(block '^cd ~/[^/]*'$'\037' "$home_/$downloads/.*Linux-$processor/bin/labirynt\$")
copy=$(block "Linux-$processor"$'\037''sudo install' .)
remove=$(block '^sudo rm /usr/local' .)
make_folder=$(block "^mkdir -p ~/$downloads\$" .)
stick=$(block '^sudo mount ' "cp /mnt/[^ ]* $home_/$downloads/")
for what in own copy remove make_folder stick; do
	[ -n "${!what}" ] || fail_later "$guide: no '$what' commands for the $processor tar.gz"
done
# The other ways of bringing the file put it into the same folder.
grep -qE "^scp .*:$downloads/\$" <<<"$blocks" || fail_later "$guide: scp copies into no ~/$downloads"
grep -qE "^cd ~/$downloads"$'\037'"wget " <<<"$blocks" || fail_later "$guide: wget downloads into no ~/$downloads"

# The release's tar.gz, and an older one beside it.
archive=labirynt-$version-Linux-$processor
mkdir -p "$work/stage" "$work/releases"
for release in "$archive" "labirynt-0.9.0-Linux-$processor"; do
	"$cmake" --install "$build" --prefix "$work/stage/$release" >/dev/null || exit 1
	tar -C "$work/stage" -czf "$work/releases/$release.tar.gz" "$release"
done

# A new terminal: a clean environment, started in the home folder.
paste_() {
	(cd "$home" && env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 bash -e -c "$1")
}

# The tar.gz's commands in a home whose download folder holds the files.
run_tarball() {
	paste_ "$unpack" >"$work/out" 2>"$work/err" || { fail_later "$1: unpacking: $(cat "$work/err")" && return; }
	cmp -s "$work/out" "$sample" || fail_later "$1: the unpacking commands do not show the sample maze"
	local examples=$home/$downloads/$archive/share/doc/labirynt/examples page
	while read -r page; do
		[ -f "$examples/$page" ] || fail_later "$1: the guide's 'man -l $page' names no file"
	done < <(grep -o 'man -l [^` ]*' "$guide" | cut -d' ' -f3 | sort -u)
	if [ -n "$own" ]; then
		mkdir -p "$home/$(sed -n '1s|^cd ~/||p' <<<"$own")"
		cp "$maze" "$home/$(sed -n '1s|^cd ~/||p' <<<"$own")/labirynt.txt"
		paste_ "$own" >"$work/out" 2>"$work/err" || fail_later "$1: own maze: $(cat "$work/err")"
		cmp -s "$work/out" "$listing" || fail_later "$1: the commands for one's own maze do not show it"
	fi
}

home=$work/home
mkdir -p "$home/$downloads"
cp "$work/releases/"*.tar.gz "$home/$downloads/"
run_tarball "with ~/$downloads"

# Without a desktop: no download folder until the guide makes it, and the
# file from a USB stick, which a scratch folder stands for.
home=$work/home-without-desktop
mkdir -p "$home" "$work/stick"
if paste_ "$unpack" >/dev/null 2>&1; then
	fail_later "without ~/$downloads, the unpacking commands worked before the folder was made"
fi
paste_ "$make_folder" 2>"$work/err" || fail_later "making ~/$downloads: $(cat "$work/err")"
[ -d "$home/$downloads" ] || fail_later "the guide's mkdir makes no ~/$downloads"
on_stick=$(grep -o '/mnt/[^ ]*' <<<"$stick" | head -n 1)
on_stick=${on_stick#/mnt/}
cp "$work/releases/$archive.tar.gz" "$work/stick/$on_stick"
paste_ "$(sed -e '/^sudo \(u\)*mount /d' -e "s|/mnt/|$work/stick/|g" <<<"$stick")" 2>"$work/err" ||
	fail_later "copying from the stick: $(cat "$work/err")"
[ -f "$home/$downloads/$on_stick" ] || fail_later "the stick's commands put no $on_stick into ~/$downloads"
cp "$work/releases/$archive.tar.gz" "$home/$downloads/"
run_tarball "without ~/$downloads at first"

# The manual page's example, as the page copied under PREFIX gives it:
# its folder holds the sample maze, where the program shows it.
# usage: man_example PREFIX WHAT
man_example() {
	local prefix=$1 page dir
	for page in "$prefix/share/man/man1/labirynt.1" "$prefix/share/man/pl/man1/labirynt.1"; do
		[ -f "$page" ] || { fail_later "$2: no $page" && continue; }
		dir=$(sed -n 's/^\$ \\fBcd \(.*\)\\fP$/\1/p' "$page" | sed 's/\\-/-/g; s/\\e/\\/g')
		[ -n "$dir" ] || { fail_later "$2: ${page#"$work"/}: no cd in its example" && continue; }
		dir=${dir/#\/usr\/local/$prefix}
		[ -f "$dir/labirynt.txt" ] ||
			{ fail_later "$2: the example's folder ${dir#"$work"/} holds no sample maze" && continue; }
		(cd "$dir" && "$prefix/bin/labirynt") >"$work/out" 2>&1 || true
		cmp -s "$work/out" "$sample" || fail_later "$2: the example of ${page#"$work"/} does not show the sample maze"
	done
}

# /usr/local as Debian makes it, and once with another program's files.
fresh_local() {
	rm -rf "$local_" && mkdir -p "$local_"/{bin,etc,games,include,lib,man,sbin,share/man,src}
}
lived_in_local() {
	fresh_local
	mkdir -p "$local_"/share/{man/man1,man/pl/man1,doc/other}
	touch "$local_"/share/man/man1/other.1 "$local_"/share/man/pl/man1/other.1 \
		"$local_"/share/doc/other/README
}
tree() { (cd "$local_" && find . | sort); }

# sudo left out, /usr/local under the scratch folder.
local_=$work/usr/local
scratch() { sed -e 's/sudo //g' -e "s|/usr/local|$local_|g" <<<"$1"; }
if [ -n "$copy" ] && [ -n "$remove" ]; then
	home=$work/home
	for layout in fresh_local lived_in_local; do
		$layout
		tree >"$work/before"
		paste_ "$(scratch "$copy")" 2>"$work/err" || fail_later "$layout: copying: $(cat "$work/err")"
		[ -x "$local_/bin/labirynt" ] || fail_later "$layout: the program is not in /usr/local/bin"
		man_example "$local_" "$layout"
		if command -v man >/dev/null; then
			MANPATH=$local_/share/man man -w labirynt >/dev/null 2>&1 || fail_later "$layout: man finds no page"
			MANPATH=$local_/share/man LC_ALL=C.UTF-8 man -L pl -w labirynt 2>/dev/null |
				grep -q '/pl/' || fail_later "$layout: man -L pl finds no Polish page"
		else
			skipped="whether man finds the copied pages: man is not installed (package man-db)"
		fi
		paste_ "$(scratch "$remove")" 2>"$work/err" || fail_later "$layout: removing: $(cat "$work/err")"
		tree >"$work/after"
		diff "$work/before" "$work/after" >"$work/diff" ||
			fail_later "$layout: /usr/local after removing differs from before (< before, > after):
$(cat "$work/diff")"
	done
fi
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$skipped" ]; then
	echo "SKIP: $guide: not checked: $skipped"
	exit 77
fi
echo "ok: $guide: the $processor tar.gz's commands, pasted"
