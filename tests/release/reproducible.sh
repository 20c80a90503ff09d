#!/bin/bash
# The rebuild check: packaging/verify, as a verifier runs it, on a copy of
# the folder that WORKFLOW packed, in another folder, at a later time, in
# the French locale (the workflow ran in the system's).  For the native
# release, one rebuild: as an ordinary user, with the guide's line as it
# is pasted in a clone of the tag, relative paths and all, the copy
# signed with a throwaway key, so that the last line must say that all of
# it was proved, and the system left as it was.  The release command has
# verified every folder already, as root.
#
# Then, for every release, the download tampered with, each way verify
# must stop on before it builds anything, each with its cause on the last
# line: a changed byte; a changed file whose line was taken out of
# SHA256SUMS; a file SHA256SUMS does not name; a missing file; a missing
# source archive; a changed source archive with SHA256SUMS made anew,
# with the signature and with the clone; a signature by another key; a
# key and no signature; a second release beside it; a record naming a
# version of a package that the system does not have, with SHA256SUMS
# made anew; a winget manifest whose installer is not the folder's.
# tests/release/verify-attacks.sh tries the rest of what an attacker
# would, on a made-up release.
#
# usage: tests/release/reproducible.sh WORKFLOW [FOLDER]
#   WORKFLOW  a release workflow (release, release-windows, ...), run before
#   FOLDER    the release folder it made, by default build/WORKFLOW/packages;
#             another, such as that folder packed again signed
#
# In an unpacked source archive, where the release workflow made no source
# archive, the tree itself is that archive's content: the check packs it,
# and has no clone to compare it with.
set -euo pipefail
fail() {
	echo "FAIL: $*" >&2
	exit 1
}
# Read whole before it runs: the checkout may change while it builds.
{
workflow=${1:?usage: reproducible.sh WORKFLOW [FOLDER]}
top=$(cd "$(dirname "$0")/../.." && pwd)
first=$(cd "${2:-$top/build/$workflow/packages}" 2>/dev/null && pwd) ||
	fail "no folder ${2:-build/$workflow/packages}; run cmake --workflow --preset $workflow first"
locale=fr_FR.UTF-8

[ -f "$first/SHA256SUMS" ] ||
	fail "no build/$workflow/packages; run cmake --workflow --preset $workflow first"
grep -qix 'fr_FR.utf-\?8' <<<"$(locale -a 2>/dev/null)" ||
	fail "the check rebuilds in the locale $locale, which this system lacks; as root:" \
		"apt-get install locales, uncomment $locale in /etc/locale.gen, run locale-gen"
if ! command -v gpg >/dev/null || ! command -v gpgv >/dev/null; then
	fail "the check signs with a throwaway key: it needs gpg and gpgv (apt-get install gpg gpgv)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-reproducible.XXXXXX")
# The ordinary user reads the folder and the clone under here.
chmod 755 "$work"
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME"

# The download: the packages as the workflow made them.
cp -a "$first" "$work/true"
version=$(sed -n 's/^version=//p' "$top/build/$workflow/pack.conf")
name=$(sed -n 's/^name=//p' "$top/build/$workflow/pack.conf")
archive=$name-$version-source.tar.gz
if [ ! -f "$work/true/$archive" ]; then
	[ ! -e "$top/.git" ] || fail "$first holds no source archive"
	tar -C "$top/.." --exclude="$(basename "$top")/build" --exclude="$(basename "$top")/obj-*" \
		--transform="s|^[^/]*|$name-$version|" -czf "$work/true/$archive" "$(basename "$top")"
	(cd "$work/true" && sha256sum -- "$archive" >>SHA256SUMS)
	echo "source: a copy of $top, as $archive"
elif [ -n "$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
	echo "reproducible.sh: warning: uncommitted changes are not in the source archive" >&2
fi

# The release maker's key, and another one, for this check alone.
keygen() {
	gpg --batch --quiet --passphrase '' --quick-gen-key "$1" ed25519 sign 1d 2>"$work/keygen.log" ||
		{ cat "$work/keygen.log" >&2 && fail "making a key"; }
	gpg --batch --with-colons --list-keys "$1" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
maker=$(keygen 'labirynt release maker <release@example.org>')
other=$(keygen 'someone else <someone@example.org>')
gpg --batch --export "$maker" >"$work/maker.gpg"
bash "$top/packaging/sign-checksums.sh" "$maker" "$work/true" >/dev/null
sign_as() { gpg --batch --yes --local-user "$1" --armor --detach-sign --output "$2/SHA256SUMS.asc" "$2/SHA256SUMS"; }

# The repository, with the release's tag on the source archive's commit,
# as in a clone of the release, checked out at the tag.  A development
# version has no tag.
repo=
read -r commit _ < <(tar -xzOf "$work/true/$archive" "$name-$version/packaging/commit")
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
	echo "no clone: $version is a development version, which has no tag"
elif [[ $commit =~ ^[0-9a-f]{40}$ ]] && git -C "$top" cat-file -e "$commit^{commit}" 2>/dev/null; then
	repo=$work/repo
	git clone --quiet --no-checkout "$top" "$repo"
	git -C "$repo" rev-parse --verify --quiet "refs/tags/v$version" >/dev/null ||
		git -C "$repo" tag "v$version" "$commit"
	git -C "$repo" -c advice.detachedHead=false checkout --quiet "v$version"
else
	echo "no clone: the source archive's commit is not in $top"
fi

# Runs verify, from the repository, on folder $1 with options $3...; its
# output goes to $2.
verify() {
	local folder=$1 log=$2
	shift 2
	LANG=$locale LC_ALL='' LANGUAGE='' bash "$top/packaging/verify" "$@" "$folder" >"$log" 2>&1
}
# What verify must leave as it was.
snapshot() {
	dpkg-query -W
	dpkg --print-foreign-architectures
	cat /etc/passwd /etc/group /etc/subuid /etc/subgid
	find /etc/apt -type f -exec sha256sum {} + | sort
	grep labirynt-verify /proc/mounts || true
}

# The release as published, verified as an ordinary user would: the
# guide's line as it is pasted in a clone of the tag, the key saved
# beside, and a folder of its own; run by root, as the user nobody.  The
# release command verified each folder already, as root, as the release
# maker runs it: this is the one more rebuild, for the native release.
if [ "$workflow" = release ]; then
	[ -n "$repo" ] || fail "the guide's line verifies against a clone of the tag, and there is none"
	cp "$work/maker.gpg" "$repo/labirynt-release-key.gpg"
	cp -a "$work/true" "$work/download"
	chmod -R a+rX "$work/download"
	user=()
	if [ "$(id -u)" -eq 0 ]; then
		# The clone is the user's own.
		chown -R nobody: "$repo"
		user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
	fi
	snapshot >"$work/before"
	(cd "$repo" && "${user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent LANG=$locale \
		packaging/verify --key labirynt-release-key.gpg --repo . "$work/download") >"$work/user.log" 2>&1 ||
		{ cat "$work/user.log" >&2 && fail "verify as an ordinary user, with the guide's line"; }
	cat "$work/user.log"
	expected="VERIFIED: rebuilt bit for bit from this source archive, which is the tag v$version of .; SHA256SUMS is signed by the key labirynt-release-key.gpg, $maker"
	[ "$(tail -n 1 "$work/user.log")" = "$expected" ] || fail "the last line is not: $expected"
	snapshot >"$work/after"
	diff "$work/before" "$work/after" || fail "verify left the system changed"
	[ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'labirynt-verify.*' -newer "$work/before" -print -quit)" ] ||
		fail "verify left its folder in ${TMPDIR:-/tmp}"
	echo "as ${user[*]:+the user nobody}${user[*]:-$(id -un)}, with the guide's line: $expected"
fi

# The download tampered with: case NAME CAUSE OPTION... after the
# function tamper_NAME has changed a fresh copy, $case.  verify must stop
# with NOT VERIFIED: CAUSE, as its last line.
case=$work/case
files=$(grep -v -e "  $archive\$" -e '\.buildinfo$' "$work/true/SHA256SUMS" | cut -c 67-)
package=$(head -n 1 <<<"$files")
flip() {
	local byte
	byte=$(od -An -tu1 -j 100 -N 1 "$1")
	printf '%b' "\\$(printf %o $((byte ^ 1)))" | dd of="$1" bs=1 seek=100 conv=notrunc status=none
}
unlist() { sed -i "/  ${1//./\\.}\$/d" "$case/SHA256SUMS"; }
resum() { unlist "$1" && (cd "$case" && sha256sum -- "$1" >>SHA256SUMS); }
# The source archive with lines added to its CMakeLists.txt that run
# in every build of it, and fail it where it runs as root.
change_source() {
	mkdir "$work/unpacked"
	tar -C "$work/unpacked" -xzf "$case/$archive"
	printf '%s\n' 'execute_process(COMMAND id -u OUTPUT_VARIABLE builder)' \
		'if(builder STREQUAL "0\n")' '  message(FATAL_ERROR "built as root")' 'endif()' \
		>>"$work/unpacked/$name-$version/CMakeLists.txt"
	tar -C "$work/unpacked" -czf "$case/$archive" "$name-$version"
	rm -rf "$work/unpacked"
	resum "$archive"
}
tamper_flipped() { flip "$case/$package"; }
tamper_unlisted() { flip "$case/$package" && unlist "$package"; }
tamper_extra() { echo "notes" >"$case/notes.txt"; }
tamper_missing() { rm "$case/$package"; }
tamper_no_source() { rm "$case/$archive" && unlist "$archive"; }
tamper_source_signed() { change_source signed; }
tamper_source_tagged() { change_source tagged && rm "$case/SHA256SUMS.asc"; }
tamper_other_signer() { sign_as "$other" "$case"; }
tamper_unsigned() { rm "$case/SHA256SUMS.asc"; }
tamper_two_releases() { cp "$case/$archive" "$case/$name-0.0.1-source.tar.gz"; }
record=$(cd "$work/true" && ls -- *.buildinfo)
tamper_pinned() {
	sed -i '/^Installed-Build-Depends:/{n;s/ (= \(.*\))/ (= \1~other)/}' "$case/$record" && resum "$record"
}
tamper_manifest() { printf 'Installers:\n- InstallerSha256: %064d\n' 0 >"$case/$name.installer.yaml"; }
check_case() {
	local what=$1 cause=$2
	shift 2
	rm -rf "$case" && cp -a "$work/true" "$case"
	"tamper_$what"
	if verify "$case" "$work/case.log" "$@"; then
		cat "$work/case.log" >&2
		fail "verify passed a download with: $what"
	fi
	local last
	last=$(tail -n 1 "$work/case.log")
	if [[ $last != "NOT VERIFIED: $cause" ]]; then
		cat "$work/case.log" >&2
		fail "$what: the last line is not NOT VERIFIED: $cause"
	fi
	! grep -q '^verify: rebuilding' "$work/case.log" || fail "$what: verify rebuilt before it stopped"
	echo "stopped, as it should: $what: $last"
}
key=(--key "$work/maker.gpg")
check_case flipped "$package does not match its line in SHA256SUMS"
# The same verdict in another locale.
cp "$work/case.log" "$work/french.log"
LC_ALL=C.UTF-8 bash "$top/packaging/verify" "$case" >"$work/case.log" 2>&1 || true
[ "$(tail -n 1 "$work/case.log")" = "$(tail -n 1 "$work/french.log")" ] ||
	fail "the verdict in C.UTF-8 differs from the one in $locale"
check_case unlisted "$package is in the folder and not in SHA256SUMS"
check_case extra "notes.txt is in the folder and not in SHA256SUMS"
check_case missing "$package is named in SHA256SUMS and missing from the folder"
check_case no_source "the folder holds no source archive $archive, named in SHA256SUMS"
check_case source_signed "SHA256SUMS.asc is not a good signature of SHA256SUMS by the key $work/maker.gpg ($maker)" "${key[@]}"
check_case other_signer "SHA256SUMS.asc is not a good signature of SHA256SUMS by the key $work/maker.gpg ($maker)" "${key[@]}"
check_case unsigned "a key was given, and the folder holds no SHA256SUMS.asc" "${key[@]}"
check_case two_releases "the folder holds the source archive $name-0.0.1-source.tar.gz beside the record of $version: a release folder holds one release"
check_case pinned "this system does not have 1 of the record's packages at its versions: verify installs nothing; install them (RELEASING.md, \"Verifying a release\"), or verify on the Debian release of the record"
grep '^  .*: the record has ' "$work/case.log"
if grep -q '\.msi$' <<<"$files"; then
	check_case manifest "$name.installer.yaml: its InstallerSha256 is not the line of $(grep '\.msi$' <<<"$files") in SHA256SUMS"
else
	check_case manifest "$name.installer.yaml: a winget manifest, and the folder holds 0 installers (.msi)"
fi
if [ -n "$repo" ]; then
	check_case source_tagged "$archive is not the tag v$version's ($commit) of $repo" --repo "$repo"
fi

}
