#!/bin/bash
# Signing a release as BUILDING.md says, with a throwaway key made here:
# packaging/sign-checksums.sh signs a copy of the packed folder's SHA256SUMS, the
# guide's gpgv command accepts it with the exported public key, and refuses
# it once SHA256SUMS changes; sign-checksums.sh refuses a folder whose files do not
# match their SHA256SUMS.
#
# usage: checksums_signature.sh BUILDING_MD SOURCE PACKAGES
set -u
building=$1 source=$2 packages=$3

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-signing.XXXXXX") || exit 1
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME"

# The release maker's key, for this test alone.
gpg --batch --quiet --passphrase '' --quick-gen-key 'labirynt test release <release@example.org>' \
	ed25519 sign 1d 2>"$work/keygen.log" || { cat "$work/keygen.log" >&2; fail "making a key"; }
fingerprint=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$fingerprint" ] || fail "no key made"

# The check packaging/verify makes, with the key under the name the guide
# publishes it.
keyfile=labirynt-release-key.gpg
grep -q "$keyfile" "$building" || fail "BUILDING.md does not name the published key $keyfile"
check="gpgv --keyring ./$keyfile SHA256SUMS.asc SHA256SUMS"

cp -r "$packages" "$work/release"
bash "$source/packaging/sign-checksums.sh" "$fingerprint" "$work/release" || fail "sign-checksums.sh"
gpg --batch --export "$fingerprint" >"$work/release/$keyfile"
(cd "$work/release" && eval "$check") || fail "the guide's gpgv refused the signed SHA256SUMS"
echo "ok: signed, and the guide's command checks it: $check"

printf '%064d  a-file-slipped-in\n' 0 >>"$work/release/SHA256SUMS"
if (cd "$work/release" && eval "$check") 2>"$work/refused"; then
	fail "the guide's gpgv accepted a changed SHA256SUMS"
fi
grep -q 'BAD signature' "$work/refused" || { cat "$work/refused" >&2; fail "no BAD signature"; }
echo "ok: a changed SHA256SUMS is refused: $(grep -m 1 'BAD signature' "$work/refused")"

if bash "$source/packaging/sign-checksums.sh" "$fingerprint" "$work/release" 2>"$work/refused"; then
	fail "sign-checksums.sh signed a folder whose files do not match its SHA256SUMS"
fi
echo "ok: sign-checksums.sh refuses $(cat "$work/refused")"
