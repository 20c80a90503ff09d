#!/bin/bash
# What a release that passed left, as CI's run of the release command made
# it: the checkout's branch one commit further, "Release VERSION", tagged
# vVERSION only after every folder was verified; both changelogs at the
# version; the clone at the tag, configured at the version; the release's
# listing (build/release.list of the clone): every folder verified before
# the tag, and listed with exactly its files; the Windows folder's winget
# manifest naming the installer's address.  The texts of the version (the manual pages, the guides) are
# the release workflows' own check, package.versions_*, which ran in the
# release command on what ships.
#
# Then the native release is verified once more, as a verifier does: as an
# ordinary user (nobody, where this runs as root), with the guide's line
# as it is pasted in a fresh clone of the tag, relative paths and all, in
# the French locale, on a copy of the folder signed with a throwaway key,
# so that the last line must say that all of it was proved; and the system
# is left as it was.  The release command verified every folder already,
# as root, as the release maker runs it.  Opening the next version is
# tools.release's to check, which the release workflow ran.
#
# usage: released.sh CHECKOUT BEFORE VERSION CLONE URL
#   CHECKOUT  where it ran; BEFORE, its HEAD before
#   CLONE     its --into; URL, its --installer-url
set -u
checkout=$1 before=$2 version=$3 clone=$4 url=$5

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
cd "$checkout" || exit 1
commit=$(git rev-parse --verify --quiet "refs/tags/v$version") || fail "$checkout has no tag v$version"
[ "$commit" = "$(git rev-parse HEAD)" ] || fail "the tag is not on HEAD"
branch=$(git symbolic-ref -q HEAD) || fail "the release left HEAD detached"
[ "$(git rev-parse "$branch")" = "$commit" ] || fail "$branch is not at the release commit"
[ "$(git rev-parse HEAD^)" = "$before" ] || fail "the release is not one commit on top of the checkout"
[ "$(git log -1 --format=%s)" = "Release $version" ] || fail "the commit is not \"Release $version\""
[ -z "$(git status --porcelain)" ] || fail "the release left changes in $checkout"
labirynt_changelog CHANGELOG.md || fail "CHANGELOG.md is out of form"
[ "$labirynt_version" = "$version" ] ||
	fail "CHANGELOG.md does not start with the release's heading: it is at $labirynt_version"
date=$labirynt_date
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ $debian =~ ^$version(-[0-9]+)?$ ]] || fail "debian/changelog is at $debian, not $version"
[[ $(git -C "$clone" rev-parse HEAD) = "$commit" && -z $(git -C "$clone" status --porcelain) ]] ||
	fail "$clone is not a clean clone of the tag"
echo "ok: $branch and v$version on the release commit, CHANGELOG.md at $version ($date), debian/changelog at $debian"

grep -qx "version=$version" "$clone/build/release/pack.conf" || fail "the release build is not configured at $version"

# The native release, verified as a verifier does: the guide's line, as
# pasted, in a clone of the tag, the key saved there.
locale=fr_FR.UTF-8
grep -qix 'fr_FR.utf-\?8' <<<"$(locale -a 2>/dev/null)" ||
	fail "the user's verify runs in the locale $locale, which this system lacks: CI makes it"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-released.XXXXXX") || exit 1
# The ordinary user reads the download and the clone under here.
chmod 755 "$work"
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'labirynt release maker <release@example.org>' \
	ed25519 sign 1d 2>"$work/keygen.log" || { cat "$work/keygen.log" >&2 && fail "making a key"; }
maker=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
download=$work/labirynt-$version
cp -a "$clone/build/release/packages" "$download" || fail "the release made no native folder"
# shellcheck source=packaging/lib.sh
. packaging/lib.sh
labirynt_sign_checksums "$maker" "$download" >/dev/null || fail "signing the copy of the native folder"
chmod -R a+rX "$download"
git clone -q --no-checkout "$checkout" "$work/labirynt"
git -C "$work/labirynt" -c advice.detachedHead=false checkout -q "v$version"
gpg --batch --export "$maker" >"$work/labirynt/labirynt-release-key.gpg"
user=() who=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
	# The clone is the user's own.
	chown -R nobody: "$work/labirynt"
	user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
	who="the user nobody"
fi
# What verify must leave as it was.
snapshot() {
	dpkg-query -W
	dpkg --print-foreign-architectures
	cat /etc/passwd /etc/group /etc/subuid /etc/subgid
	find /etc/apt -type f -exec sha256sum {} + | sort
	grep labirynt-verify /proc/mounts || true
}
snapshot >"$work/before"
(cd "$work/labirynt" && "${user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent LANG=$locale \
	packaging/verify --key labirynt-release-key.gpg --repo . "../labirynt-$version") >"$work/user.log" 2>&1 ||
	{ cat "$work/user.log" >&2 && fail "verify as an ordinary user, with the guide's line"; }
cat "$work/user.log"
expected="VERIFIED: rebuilt bit for bit from this source archive, which is the tag v$version of .; SHA256SUMS is signed by the key labirynt-release-key.gpg, $maker"
[ "$(tail -n 1 "$work/user.log")" = "$expected" ] ||
	{ cat "$work/user.log" >&2 && fail "the last line is not: $expected"; }
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "verify left the system changed"
[ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'labirynt-verify.*' -newer "$work/before" -print -quit)" ] ||
	fail "verify left its folder in ${TMPDIR:-/tmp}"
echo "ok: as $who, with the guide's line: $expected"

# The folders, as the listing names them, each verified before the tag
# was made, and the Windows one with its manifest.
listing=$clone/build/release.list
[ -f "$listing" ] || fail "the release wrote no listing, $listing"
folders=() verified=() tagged='' listed_version='' folder=''
declare -A files=()
while IFS= read -r line; do
	key=${line%% *} value=${line#* }
	case $key in
	version) listed_version=$value ;;
	verified)
		[ -z "$tagged" ] || fail "$value was verified after the tag was made"
		verified+=("$value")
		;;
	tag) tagged=$value ;;
	folder) folder=$value && folders+=("$folder") && files[$folder]='' ;;
	file)
		[ -n "$folder" ] || fail "the listing names $value before any folder"
		files[$folder]+="$value"$'\n'
		;;
	*) fail "the listing holds an unknown line: $key $value" ;;
	esac
done <"$listing"
[ "$listed_version" = "$version" ] || fail "the listing is of version '$listed_version', not $version"
[ "$tagged" = "v$version $commit" ] || fail "the listing's tag is '$tagged', not v$version $commit"
[ ${#folders[@]} -gt 0 ] || fail "the release listed no folder"
[ "$(printf '%s\n' "${verified[@]}" | sort)" = "$(printf '%s\n' "${folders[@]}" | sort)" ] ||
	fail "the folders verified (${verified[*]}) are not those listed (${folders[*]})"
manifests=0
for folder in "${folders[@]}"; do
	[ -f "$folder/SHA256SUMS" ] || fail "$folder holds no SHA256SUMS"
	[ "${files[$folder]}" = "$(cd "$folder" && printf '%s\n' *)"$'\n' ] ||
		fail "the listing of $folder is not its files: $(diff <(printf '%s' "${files[$folder]}") <(cd "$folder" && printf '%s\n' *))"
	compgen -G "$folder/*.msi" >/dev/null || continue
	addresses=$(sed -n 's/^ *InstallerUrl: *//p' "$folder"/*.installer.yaml 2>/dev/null | tr -d "'\"" | sort -u)
	[ "$addresses" = "$url" ] || fail "$folder: the winget manifest's InstallerUrl is ${addresses:-missing}, not $url"
	manifests=$((manifests + 1))
done
[ "$manifests" -gt 0 ] || fail "no folder holds an installer, whose manifest to check"
echo "ok: ${#folders[@]} folders verified before the tag, listed with their files; the manifest names $url"
