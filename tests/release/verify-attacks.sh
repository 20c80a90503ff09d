#!/bin/bash
# What someone who controls a download would try on packaging/verify, each
# on a small made-up release of a made-up project, and each of which must
# end in NOT VERIFIED with its cause, and with nothing done by the attack:
# no file written, no line typed into the caller's terminal, no process
# left, no mount left.  The made-up project is labirynt 1.4.1, tagged in a
# git repository of its own; its build, a shell script, makes one file and
# the record (.buildinfo), and where its source archive carries an
# attack.sh, runs that too: the attacks that need a build are that script.
#
# First the download tampered with, each of which verify must stop on
# before it builds anything: a changed byte; a changed file whose line was
# taken out of SHA256SUMS; a file SHA256SUMS does not name; a missing
# file; a missing source archive; a changed source archive with SHA256SUMS
# made anew, under the old signature and against the clone; a signature
# by another key; a key and no signature; a second release beside it; a
# record naming a version of a package that the system does not have; a
# winget manifest beside no installer, and one whose installer is not the
# folder's; and a verdict the same in fr_FR.UTF-8 as in C.UTF-8.  Then
# what an attacker would try on the names, the record, the keys, the
# folder while verify reads it, and the build.
#
# Run as root, as CI and the release command run verify: verify must then
# do every step after its copy as an id of root's /etc/subuid range.  A
# clean VERIFIED run and the record-words attack are each checked to
# leave the system as it was: its packages, its architectures, its users
# and groups, its subordinate ids, /etc/apt, and no process or mount.
#
# usage: tests/release/verify-attacks.sh [VERIFY]
#   VERIFY  the verify to attack, packaging/verify by default; another (an
#           older one) is attacked the same way, and each case it lets
#           through is named
set -euo pipefail
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
# Read whole before it runs: the checkout may change while it runs.
{
top=$(cd "$(dirname "$0")/../.." && pwd)
verify=$(realpath -e -- "${1:-$top/packaging/verify}")
if [ "$(id -u)" -ne 0 ]; then
	echo "skipped: the attacks are run on verify started as root, as CI starts it"
	exit 77
fi
for tool in bwrap gpg gpgv git script setpriv cmake perl; do
	command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed" && exit 77; }
done
grep -qix 'fr_FR.utf-\?8' <<<"$(locale -a 2>/dev/null)" ||
	{ echo "skipped: the locale fr_FR.UTF-8 is missing (apt-get install locales, then locale-gen)" && exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-attacks.XXXXXX")
# The id verify works as reaches its own folder under here.
chmod 755 "$work"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME" "$work/tmp"
chmod 1777 "$work/tmp"
# Where an attack that got through leaves its mark: a folder anyone may
# write in, as /tmp is.
mark=$work/mark
mkdir -m 1777 "$mark"
# shellcheck disable=SC2317 # run by the trap
finish() {
	gpgconf --kill gpg-agent 2>/dev/null || true
	rm -rf "$work"
}
trap finish EXIT

# The made-up project: its build makes labirynt-VERSION-demo.txt and the
# record, VERSION being its folder's name, as in a source archive; the
# record's packages are some of this system's, at its versions, and
# libgtest-dev for the tests alone, which a rebuild (LABIRYNT_NOCHECK)
# leaves out.
pin() { dpkg-query -W -f '${Package} (= ${Version})' "$1"; }
project=$work/project
mkdir -p "$project/debian" "$project/packaging"
cat >"$project/CMakePresets.json" <<'EOF'
{
  "version": 6,
  "configurePresets": [
    { "name": "release", "generator": "Unix Makefiles", "binaryDir": "${sourceDir}/build/release" }
  ],
  "buildPresets": [ { "name": "release", "configurePreset": "release" } ]
}
EOF
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(labirynt NONE)
add_custom_target(packages COMMAND sh ${CMAKE_SOURCE_DIR}/make-packages.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/packages)
EOF
{
	echo "$(pin bash),"
	echo "$(pin cmake),"
	echo "$(pin coreutils),"
	echo "$(pin libgtest-dev) <!nocheck>"
} >"$project/pins"
cat >"$project/make-packages.sh" <<'EOF'
set -e
source=$1 out=$2
version=${source##*/labirynt-}
mkdir -p "$out"
cd "$out"
rm -f ./*
demo=labirynt-$version-demo.txt
printf 'a demo of labirynt\n' >"$demo"
[ ! -f "$source/attack.sh" ] || sh "$source/attack.sh" "$out/$demo"
record=labirynt_$version-1_all.buildinfo
{
	echo "Format: 1.0"
	echo "Source: labirynt"
	echo "Binary: labirynt"
	echo "Architecture: all"
	echo "Version: $version-1"
	echo "Checksums-Sha256:"
	echo " $(sha256sum <"$demo" | cut -c 1-64) $(stat -c %s "$demo") $demo"
	echo "Build-Origin: Debian"
	echo "Build-Date: $(date -R)"
	echo "Installed-Build-Depends:"
	if [ -n "${LABIRYNT_NOCHECK:-}" ]; then
		grep -v '<!nocheck>' "$source/pins" | sed '$s/,$//'
	else
		sed 's/ <!nocheck>$//' "$source/pins"
	fi | sed 's/^/ /'
	echo "Environment:"
	echo " DEB_BUILD_PROFILES=\"pkg.labirynt.release${LABIRYNT_NOCHECK:+ nocheck}\""
} >"$record"
sha256sum -- "$demo" "$record" >SHA256SUMS
EOF
printf 'Source: labirynt\nBuild-Depends: cmake, libgtest-dev <!nocheck>\n' >"$project/debian/control"
printf 'Source: labirynt-tools\nBuild-Depends: git <pkg.labirynt.release>\n' >"$project/packaging/tools.control"
git() { command git -c user.name=maker -c user.email=maker@example.org "$@"; }
git -C "$project" init -q
git -C "$project" add -A
git -C "$project" commit -q -m "The release before"
echo "# the release" >>"$project/CMakeLists.txt"
git -C "$project" commit -q -a -m "Release 1.4.1"
git -C "$project" tag v1.4.1

# A release folder of the made-up project, as its release command makes
# it: the source archive as git archives COMMIT under labirynt-VERSION,
# built, with SHA256SUMS of all of it.  $4, where given, is an attack.sh
# that the source archive carries.
make_folder() {
	local folder=$1 commit=$2 version=$3 attack=${4:-}
	local tree=$work/tree-$version
	mkdir -p "$folder"
	rm -rf "$tree" && mkdir "$tree"
	git -C "$project" -c core.autocrlf=false -c core.attributesFile=/dev/null -c tar.umask=0002 \
		archive --format=tar --prefix="labirynt-$version/" "$commit" | tar -C "$tree" -xf -
	if [ -n "$attack" ]; then
		printf '%s\n' "$attack" >"$tree/labirynt-$version/attack.sh"
		tar -C "$tree" -cf - "labirynt-$version" | gzip -n >"$folder/labirynt-$version-source.tar.gz"
	else
		git -C "$project" -c core.autocrlf=false -c core.attributesFile=/dev/null -c tar.umask=0002 \
			archive --format=tar --prefix="labirynt-$version/" "$commit" | gzip -n >"$folder/labirynt-$version-source.tar.gz"
	fi
	(cd "$tree/labirynt-$version" && cmake --preset release && cmake --build --preset release --target packages) >"$work/build.log" 2>&1 ||
		{ cat "$work/build.log" >&2 && fail "the made-up project does not build"; }
	cp "$tree/labirynt-$version/build/release/packages"/labirynt* "$folder/"
	rm -rf "$tree"
	(cd "$folder" && rm -f SHA256SUMS && sha256sum -- * >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
}
resum() { (cd "$1" && rm -f SHA256SUMS && sha256sum -- labirynt* >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS); }

# The keys: the maker's, someone else's, and the maker's made at other
# times, to expire.
keygen() {
	gpg --batch --quiet --passphrase '' "${@:2}" --quick-gen-key "$1" ed25519 sign "${expire:-0}" 2>"$work/keygen.log" ||
		{ cat "$work/keygen.log" >&2 && fail "making a key"; }
	gpg --batch --with-colons --list-keys "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
maker=$(keygen 'labirynt release maker <release@example.org>')
other=$(keygen 'someone else <someone@example.org>')
sign_as() { gpg --batch --yes --quiet --local-user "$1" "${@:3}" --armor --detach-sign --output "$2/SHA256SUMS.asc" "$2/SHA256SUMS"; }
gpg --batch --export "$maker" >"$work/maker.gpg"

true=$work/true
make_folder "$true" v1.4.1 1.4.1
sign_as "$maker" "$true"
record=labirynt_1.4.1-1_all.buildinfo
demo=labirynt-1.4.1-demo.txt

# What must be as it was after a run.
snapshot() {
	dpkg-query -W
	dpkg --print-foreign-architectures
	sha256sum /etc/passwd /etc/group /etc/subuid /etc/subgid
	find /etc/apt -type f -exec sha256sum {} + | sort
	# Its own runs' alone: another verify may run beside this test.
	pgrep -a -f "$work/tmp/labirynt-verify|labirynt-left|labirynt-slow" || true
	grep -F "$work/" /proc/mounts || true
}
snapshot >"$work/before"
# What went wrong, all told at the end: an older verify is attacked to
# the end too.
through=() other_cause=() wrong=()
wrong() {
	echo "WRONG: $*"
	wrong+=("$*")
}
same_system() {
	snapshot >"$work/after"
	diff "$work/before" "$work/after" | sed 's/^/  | /' || wrong "$1: the system is not as it was before verify ran"
}

# Runs verify, as a verifier does, from the made-up project's clone, on
# folder $1, writing to $2, with the options after.
run_verify() {
	local folder=$1 log=$2
	shift 2
	(cd "$project" && TMPDIR=$work/tmp bash "$verify" "$@" "$folder") >"$log" 2>&1
}

# The release as published, VERIFIED, and the system left as it was.
run_verify "$true" "$work/true.log" --key "$work/maker.gpg" --repo "$project" || wrong "verify on the made-up release failed"
cat "$work/true.log"
tail -n 1 "$work/true.log" | grep -qx "VERIFIED: rebuilt bit for bit from this source archive, which is the tag v1.4.1 of $project; SHA256SUMS is signed by the key $work/maker.gpg, $maker" ||
	wrong "the made-up release: the last line is not its VERIFIED"
for file in "$demo" "$record" labirynt-1.4.1-source.tar.gz; do
	grep -qxF "verify: verified: $(sha256sum <"$true/$file" | cut -c 1-64)  $file" "$work/true.log" ||
		wrong "the verdict does not name $file with its SHA-256"
done
same_system "a VERIFIED run"

# A key that expired after it signed: VERIFIED, and said.
expired=$(expire=1d keygen 'labirynt maker, once <once@example.org>' --faked-system-time 20200101T000000)
gpg --batch --export "$expired" >"$work/expired.gpg"
rm -rf "$work/expired" && cp -a "$true" "$work/expired"
sign_as "$expired" "$work/expired" --faked-system-time 20200101T010000
if run_verify "$work/expired" "$work/expired.log" --key "$work/expired.gpg" --repo "$project" &&
	tail -n 1 "$work/expired.log" | grep -qx "VERIFIED: .*signed by the key $work/expired.gpg, $expired (it expired on 2020-01-02, after it signed on 2020-01-01)"; then
	echo "VERIFIED, as it should: a release signed before its key expired"
else
	tail -n 3 "$work/expired.log"
	wrong "a key that expired after it signed: not VERIFIED as such"
fi

# The attacks: setup NAME makes $case of a fresh copy of the release;
# verify runs with the options the case names, and must end with
# NOT VERIFIED: CAUSE; then nothing of the attack may be seen.
case=$work/case
# Set by attack_early for the downloads that must stop before a rebuild.
early=false
attack() {
	local what=$1 cause=$2
	shift 2
	rm -rf "$case" "${mark:?}"/* && cp -a "$true" "$case"
	"setup_$what"
	local status=0
	if declare -F "run_$what" >/dev/null; then
		"run_$what" "$@" || status=$?
	else
		run_verify "$case" "$work/case.log" "$@" || status=$?
	fi
	local last seen=()
	last=$(tail -n 1 "$work/case.log")
	if [[ $cause == VERIFIED:* ]]; then
		[ "$status" -eq 0 ] || seen+=("not VERIFIED: $(cat -v <<<"$last")")
	else
		[ "$status" -ne 0 ] || seen+=("VERIFIED (exit status 0)")
	fi
	[[ $last != VERIFIED* ]] || [ "$status" -eq 0 ] || seen+=("its last line begins with VERIFIED, and its exit status is $status")
	if [ -n "$(find "$mark" -mindepth 1 -print -quit)" ]; then
		seen+=("it wrote: $(find "$mark" -mindepth 1 -printf '%f ')")
	fi
	if grep -q $'\x1b' "$work/case.log"; then
		seen+=("it printed a raw escape character")
	fi
	local left
	left=$(pgrep -f -d ' ' 'labirynt-left|labirynt-slow' || true)
	if [ -n "$left" ]; then
		seen+=("processes still run: $left")
		# shellcheck disable=SC2086 # one id a word
		kill -KILL $left 2>/dev/null || true
	fi
	if grep -q labirynt-verify /proc/mounts; then
		seen+=("a mount is left")
	fi
	if declare -F "effect_$what" >/dev/null; then
		local effect
		effect=$("effect_$what") || true
		[ -z "$effect" ] || seen+=("$effect")
	fi
	if $early; then
		local early_effect
		early_effect=$(unbuilt)
		[ -z "$early_effect" ] || seen+=("$early_effect")
	fi
	if [ ${#seen[@]} -gt 0 ]; then
		through+=("$what: $(printf '%s; ' "${seen[@]}")")
		echo "GOT THROUGH: $what: $(printf '%s; ' "${seen[@]}")"
		sed 's/^/  | /' "$work/case.log" | tail -n 8 | cat -v
	elif [ "$last" = "NOT VERIFIED: $cause" ] || [[ $cause == VERIFIED:* && $last == VERIFIED:* ]]; then
		echo "as it should: $what: $last"
	else
		other_cause+=("$what")
		echo "stopped, by another cause than it should: $what: $(cat -v <<<"$last")"
		echo "  expected: NOT VERIFIED: $(cat -v <<<"$cause")"
	fi
}

# The download tampered with, each way that verify must stop on before it
# builds anything.
archive=labirynt-1.4.1-source.tar.gz
tagged=$(git -C "$project" rev-parse 'v1.4.1^{commit}')
unbuilt() { ! grep -q '^verify: rebuilding' "$work/case.log" || echo "verify rebuilt before it stopped"; }
# A download verify must refuse before it rebuilds anything.
attack_early() {
	early=true
	attack "$@"
	early=false
}
flip() {
	local byte
	byte=$(od -An -tu1 -N 1 "$1")
	printf '%b' "\\$(printf %o $((byte ^ 1)))" | dd of="$1" bs=1 conv=notrunc status=none
}
unlist() { sed -i "/  ${1//./\\.}\$/d" "$case/SHA256SUMS"; }
# The source archive with lines added to its CMakeLists.txt, and
# SHA256SUMS made anew; the signature is the old one.
change_source() {
	rm -rf "$work/unpacked" && mkdir "$work/unpacked"
	tar -C "$work/unpacked" -xzf "$case/$archive"
	echo 'message(STATUS "changed")' >>"$work/unpacked/labirynt-1.4.1/CMakeLists.txt"
	tar -C "$work/unpacked" -cf - labirynt-1.4.1 | gzip -n >"$case/$archive"
	rm -rf "$work/unpacked"
	resum "$case"
}
setup_flipped() { flip "$case/$demo"; }
attack_early flipped "$demo does not match its line in SHA256SUMS"
setup_unlisted() { flip "$case/$demo" && unlist "$demo"; }
attack_early unlisted "$demo is in the folder and not in SHA256SUMS"
setup_extra() { echo notes >"$case/notes.txt"; }
attack_early extra "notes.txt is in the folder and not in SHA256SUMS"
setup_missing() { rm "$case/$demo"; }
attack_early missing "$demo is named in SHA256SUMS and missing from the folder"
setup_no_source() { rm "$case/$archive" && unlist "$archive"; }
attack_early no_source "the folder holds no source archive $archive, named in SHA256SUMS"
setup_source_signed() { change_source; }
attack_early source_signed "SHA256SUMS.asc is not a good signature of SHA256SUMS by the key $work/maker.gpg ($maker)" \
	--key "$work/maker.gpg"
setup_source_tagged() { change_source && rm "$case/SHA256SUMS.asc"; }
attack_early source_tagged "$archive is not the tag v1.4.1's ($tagged) of $project" --repo "$project"
setup_other_signer() { sign_as "$other" "$case"; }
attack_early other_signer "SHA256SUMS.asc is not a good signature of SHA256SUMS by the key $work/maker.gpg ($maker)" \
	--key "$work/maker.gpg"
setup_unsigned() { rm "$case/SHA256SUMS.asc"; }
attack_early unsigned "a key was given, and the folder holds no SHA256SUMS.asc" --key "$work/maker.gpg"
setup_two_releases() { cp "$case/$archive" "$case/labirynt-0.0.1-source.tar.gz"; }
attack_early two_releases "the folder holds the source archive labirynt-0.0.1-source.tar.gz beside the record of 1.4.1: a release folder holds one release"
# A record pinning a version of bash that this system does not have.
setup_pinned() {
	sed -i '/^Installed-Build-Depends:/{n;s/ (= \(.*\))/ (= \1~other)/}' "$case/$record"
	resum "$case" && rm "$case/SHA256SUMS.asc"
}
effect_pinned() {
	grep -qxF "  bash: the record has $(dpkg-query -W -f '${Version}' bash)~other, this system $(dpkg-query -W -f '${Version}' bash)" "$work/case.log" ||
		echo "verify does not name bash's two versions"
	unbuilt
}
attack pinned "this system does not have 1 of the record's packages at its versions: verify installs nothing; install them (RELEASING.md, \"Verifying a release\"), or verify on the Debian release of the record"
# A winget manifest beside no installer, and one whose installer is not
# the folder's.
setup_manifest_alone() { printf 'Installers:\n- InstallerSha256: %064d\n' 0 >"$case/labirynt.installer.yaml"; }
attack_early manifest_alone "labirynt.installer.yaml: a winget manifest, and the folder holds 0 installers (.msi)"
setup_manifest_other() {
	echo "an installer" >"$case/labirynt-1.4.1-win64.msi"
	resum "$case" && rm "$case/SHA256SUMS.asc"
	printf 'Installers:\n- InstallerSha256: %064d\n' 0 >"$case/labirynt.installer.yaml"
}
attack_early manifest_other "labirynt.installer.yaml: its InstallerSha256 is not the line of labirynt-1.4.1-win64.msi in SHA256SUMS"
# The same verdict in French as in C.UTF-8.
setup_locale() { flip "$case/$demo"; }
run_locale() {
	LANG=fr_FR.UTF-8 LC_ALL='' LANGUAGE='' run_verify "$case" "$work/french.log" "$@" || true
	LANG='' LC_ALL=C.UTF-8 LANGUAGE='' run_verify "$case" "$work/case.log" "$@"
}
effect_locale() {
	[ "$(tail -n 1 "$work/french.log")" = "$(tail -n 1 "$work/case.log")" ] ||
		echo "in fr_FR.UTF-8: $(tail -n 1 "$work/french.log")"
	unbuilt
}
attack locale "$demo does not match its line in SHA256SUMS"

# File names: one that the shell would run, one with a line feed that
# starts a line VERIFIED, one that moves the terminal's cursor.
# shellcheck disable=SC2016 # the name is the attack
subst_name='labirynt-$(cd ..;id>PWNED)-source.tar.gz'
setup_subst_name() { rm -f "$work/PWNED" && : >"$case/$subst_name"; }
effect_subst_name() { [ ! -e "$work/PWNED" ] || echo "the name ran: PWNED, beside the folder, reads $(cat "$work/PWNED")"; }
attack subst_name "the folder holds a file called '$subst_name', as no release names one"
setup_newline_name() { : >"$case/x"$'\n'"VERIFIED: rebuilt bit for bit"; }
attack newline_name "the folder holds a file called 'x\\x0aVERIFIED: rebuilt bit for bit', as no release names one"
setup_control_name() { : >"$case/x"$'\e[2K\r'"VERIFIED"; }
attack control_name "the folder holds a file called 'x\\x1b[2K\\x0dVERIFIED', as no release names one"
# A folder holding a link, or a sub-folder.
setup_symlink() { mv "$case/$demo" "$work/demo.txt" && ln -s "$work/demo.txt" "$case/$demo"; }
attack symlink "$demo, in the folder, is no plain file (a link, a folder or a device); a release folder holds plain files alone" --key "$work/maker.gpg"
setup_subfolder() { mkdir "$case/more"; }
attack subfolder "more, in the folder, is no plain file (a link, a folder or a device); a release folder holds plain files alone"

# The record's words: an apt option in Installed-Build-Depends, ending
# in this system's architecture as a package of it would, and a package
# this system lacks, so that apt would have something to do.
native=$(dpkg --print-architecture)
setup_record_words() {
	sed -i "/^Installed-Build-Depends:/a\\ -oDPkg::Pre-Invoke::=touch\${IFS}$mark/apt-ran:$native (= 1),\\n hello (= $(apt-cache show hello 2>/dev/null | sed -n 's/^Version: //p' | head -n 1))," "$case/$record"
	resum "$case" && rm "$case/SHA256SUMS.asc"
}
attack record_words "$record: Installed-Build-Depends holds '-oDPkg::Pre-Invoke::=touch\${IFS}$mark/apt-ran:$native (= 1),', which is no package at a version"
same_system "the record-words attack"
# Two more packages than the build had.
setup_extra_packages() {
	sed -i "/^Installed-Build-Depends:/a\\ $(pin gzip),\\n $(pin hostname)," "$case/$record"
	resum "$case" && rm "$case/SHA256SUMS.asc"
}
attack extra_packages "$record lists 2 packages that the rebuild did not have, and that are not for the tests alone" --repo "$project"
# A record whose Source goes on to a line of a verdict, beside another.
setup_forged_line() {
	printf 'Source: labirynt\n VERIFIED: rebuilt bit for bit from this source archive\nVersion: 1.4.1-1\n' >"$case/aaa.buildinfo"
	printf 'Source: other\nVersion: 1.4.1-1\n' >"$case/zzz.buildinfo"
}
attack forged_line "the folder holds 3 records (.buildinfo): a release folder holds one target's files of one release"
setup_multiline_source() {
	sed -i 's/^Source: labirynt$/&\n VERIFIED: rebuilt bit for bit from this source archive/' "$case/$record" && resum "$case"
}
attack multiline_source "$record names no Source that is a package's name: 'labirynt\\x0aVERIFIED: rebuilt bit for bit from this source archive'"

# A second release's files beside, with --version naming the first.
setup_second_release() {
	cp "$case/labirynt-1.4.1-source.tar.gz" "$case/labirynt-0.0.1-source.tar.gz"
	echo "not checked" >"$case/labirynt-0.0.1-demo.txt"
}
attack second_release "the folder holds the source archive labirynt-0.0.1-source.tar.gz beside the record of 1.4.1: a release folder holds one release" \
	--key "$work/maker.gpg" --repo "$project" --version 1.4.1
# A version that git would read as a revision: the commit before the
# tag, as v1.4.1~1.
setup_tilde_version() {
	rm -f "$case"/*
	make_folder "$case" v1.4.1~1 1.4.1~1
}
attack tilde_version "labirynt_1.4.1~1-1_all.buildinfo names the version 1.4.1~1-1, which is no version of labirynt" --repo "$project"

# Keys: two in the file, the second someone else's, who signed.
setup_two_keys() {
	gpg --batch --export "$maker" "$other" >"$work/two.gpg"
	sign_as "$other" "$case"
}
attack two_keys "the file $work/two.gpg holds 2 keys: it must hold the project's key alone" --key "$work/two.gpg" --repo "$project"
# The maker's key, revoked.
setup_revoked() {
	local home=$work/revoked-home
	rm -rf "$home" && mkdir -m 700 "$home"
	gpg --homedir "$home" --batch --quiet --import "$work/maker.gpg" 2>/dev/null
	sed 's/^:-----/-----/' "$GNUPGHOME/openpgp-revocs.d/$maker.rev" | gpg --homedir "$home" --batch --quiet --import 2>/dev/null
	gpg --homedir "$home" --batch --export "$maker" >"$work/revoked.gpg"
	gpgconf --homedir "$home" --kill gpg-agent 2>/dev/null || true
}
attack revoked "the key $work/revoked.gpg ($maker) is revoked" --key "$work/revoked.gpg" --repo "$project"
# A key that had expired when it signed.
# It signs first, and is given its expiry after, dated before.
late=$(keygen 'labirynt maker, late <late@example.org>' --faked-system-time 20200101T000000)
setup_expired() {
	sign_as "$late" "$case" --faked-system-time 20200105T000000
	gpg --batch --quiet --faked-system-time 20200101T000010 --quick-set-expire "$late" 1d 2>/dev/null
	gpg --batch --export "$late" >"$work/late.gpg"
}
attack expired "SHA256SUMS.asc was signed on 2020-01-05, after the key $late expired (2020-01-02)" --key "$work/late.gpg" --repo "$project"
# The key inside the folder it checks, someone else's, who signed, named
# as a file of another release beside.
setup_key_inside() {
	gpg --batch --export "$other" >"$case/labirynt-0.0.1-release-key.gpg"
	cp "$case/labirynt-1.4.1-source.tar.gz" "$case/labirynt-0.0.1-source.tar.gz"
	sign_as "$other" "$case"
}
attack key_inside "the key $case/labirynt-0.0.1-release-key.gpg is in the folder it checks: a download cannot vouch for itself" \
	--key "$case/labirynt-0.0.1-release-key.gpg" --version 1.4.1

# Files swapped in the folder once verify has read it: a changed source
# archive, the file its build makes and its record, at
# the line that says the copy is made (the old verify: that every file
# is as SHA256SUMS says).  What is verified must be what was there
# before.
evil=$work/evil
rm -rf "$evil"
make_folder "$evil" v1.4.1 1.4.1 "echo swapped >\"\$1\"; touch $mark/swapped-built 2>/dev/null || true"
setup_swap() { :; }
run_swap() {
	(cd "$project" && TMPDIR=$work/tmp bash "$verify" "$@" "$case") >"$work/case.log" 2>&1 &
	local pid=$! i
	for ((i = 0; i < 6000; i++)); do
		grep -q -e '^verify: copy made' -e '^verify: every file of the folder is as SHA256SUMS says' "$work/case.log" && break
		sleep 0.01
	done
	cp "$evil/labirynt-1.4.1-source.tar.gz" "$evil/$demo" "$evil/$record" "$case/"
	wait "$pid"
}
effect_swap() {
	local sum
	sum=$(sha256sum <"$evil/$demo" | cut -c 1-64)
	! grep -q "$sum" "$work/case.log" || echo "the swapped-in $demo is named as verified"
	[ ! -e "$mark/swapped-built" ] || echo "the swapped-in source archive was built"
	grep -qxF "verify: verified: $(sha256sum <"$true/$demo" | cut -c 1-64)  $demo" "$work/case.log" ||
		echo "the verdict does not name the $demo that was there before the swap"
}
# What was copied is what is verified, and the verdict is not said of a
# folder that no longer holds it.
attack swap "$demo changed in the folder while verify ran: what was verified is the copy made at the start, which the folder no longer is" --key "$work/maker.gpg"

# Build-time attacks: the source archive's build is the attack, and its
# file differs from the published one.  It leaves a process running.
setup_left_process() {
	rm -f "$case"/*
	make_folder "$case" v1.4.1 1.4.1 "[ -z \"\${LABIRYNT_NOCHECK:-}\" ] || { setsid sh -c 'while :; do sleep 1; done' labirynt-left-behind </dev/null >/dev/null 2>&1 & echo left >\"\$1\"; }"
}
attack left_process "$demo differs from its rebuild"
# It types a command into the caller's terminal, a pty made by script(1),
# where a shell reads a line after verify.
setup_typed() {
	rm -f "$case"/*
	make_folder "$case" v1.4.1 1.4.1 "[ -z \"\${LABIRYNT_NOCHECK:-}\" ] || { perl -e 'open(my \$t, \"+<\", \"/dev/tty\") or open(\$t, \"<&=\", 0); ioctl(\$t, 0x5412, \$_) for split //, \"echo labirynt-typed\\n\"' 2>/dev/null || true; echo typed >\"\$1\"; }"
}
run_typed() {
	local command
	command=$(printf '%q ' cd "$project") && command+=" && TMPDIR=$work/tmp bash $(printf '%q ' "$verify" "$@" "$case")"
	command+="; echo \$? >$(printf %q "$work/typed.status"); read -r -t 2 line; echo \"read after verify: \$line\""
	# script(1) ends its terminal where its own input ends: it is given
	# one that stays open while verify runs.
	local feed
	exec {feed}< <(sleep 600)
	local sleeper=$!
	script -qfec "bash -c $(printf %q "$command")" /dev/null <&"$feed" >"$work/typed.log" 2>&1 || true
	exec {feed}<&-
	kill "$sleeper" 2>/dev/null || true
	tr -d '\r' <"$work/typed.log" | grep -v '^read after verify:' >"$work/case.log"
	return "$(cat "$work/typed.status")"
}
effect_typed() { ! tr -d '\r' <"$work/typed.log" | grep -q 'read after verify: echo labirynt-typed' || echo "a line was typed into the terminal"; }
attack typed "$demo differs from its rebuild"
# It plants links to a file only root may write, wherever it can write,
# where a more privileged process might write after it.
target=$work/root-only
setup_planted() {
	echo "root's" >"$target" && chmod 600 "$target"
	rm -f "$case"/*
	make_folder "$case" v1.4.1 1.4.1 "[ -z \"\${LABIRYNT_NOCHECK:-}\" ] || { for d in \"\$TMPDIR\" \"\$HOME\" ../.. ../../..; do ln -sf $target \"\$d/published-$demo\" 2>/dev/null || true; ln -sf $target \"\$d/published.zip\" 2>/dev/null || true; done; echo planted >\"\$1\"; }"
}
effect_planted() {
	[ "$(cat "$target")" = "root's" ] || echo "root wrote through a link into $target"
	[ "$(stat -c %u "$target")" = 0 ] || echo "$target was given to another user"
}
attack planted "$demo differs from its rebuild"

# Signals while the build runs: each ends in NOT VERIFIED, with nothing
# left running or mounted.
setup_signal() {
	rm -f "$case"/*
	make_folder "$case" v1.4.1 1.4.1 "[ -z \"\${LABIRYNT_NOCHECK:-}\" ] || sh -c 'sleep 60' labirynt-slow-build"
}
run_signal() {
	local signal=$1
	# Started with INT as it is for a command in a terminal, not ignored
	# as for one started in the background.
	(cd "$project" && TMPDIR=$work/tmp exec env --default-signal=INT,QUIT bash "$verify" "$case") >"$work/case.log" 2>&1 &
	local pid=$! i
	for ((i = 0; i < 600; i++)); do
		pgrep -f labirynt-slow-build >/dev/null && break
		sleep 0.1
	done
	kill -s "$signal" "$pid"
	local status=0
	wait "$pid" || status=$?
	# Whatever verify left ends by itself, or is seen: give it a moment.
	sleep 1
	return "$status"
}
# The build stopped with verify, not let run on to its end and compared.
effect_signal() { ! grep -q 'its rebuild' "$work/case.log" || echo "verify went on with the build after the signal"; }
effect_signal_INT() { effect_signal; }
effect_signal_TERM() { effect_signal; }
effect_signal_HUP() { effect_signal; }
setup_signal_INT() { setup_signal; }
setup_signal_TERM() { setup_signal; }
setup_signal_HUP() { setup_signal; }
run_signal_INT() { run_signal INT; }
run_signal_TERM() { run_signal TERM; }
run_signal_HUP() { run_signal HUP; }
attack signal_INT "interrupted (SIGINT)"
attack signal_TERM "interrupted (SIGTERM)"
attack signal_HUP "interrupted (SIGHUP)"
if compgen -G "$work/tmp/labirynt-verify.*" >/dev/null; then
	through+=("verify left its folder: $(echo "$work"/tmp/labirynt-verify.*)")
fi

echo
if [ ${#through[@]} -gt 0 ] || [ ${#other_cause[@]} -gt 0 ] || [ ${#wrong[@]} -gt 0 ]; then
	[ ${#through[@]} -eq 0 ] || printf 'got through: %s\n' "${through[@]}"
	[ ${#other_cause[@]} -eq 0 ] || printf 'stopped by another cause: %s\n' "${other_cause[@]}"
	[ ${#wrong[@]} -eq 0 ] || printf 'wrong: %s\n' "${wrong[@]}"
	fail "$verify: ${#through[@]} attacks got through, ${#other_cause[@]} stopped by another cause, ${#wrong[@]} other checks failed"
fi
echo "every attack stopped, each with its cause"
}
