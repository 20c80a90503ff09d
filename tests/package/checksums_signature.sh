#!/bin/bash
# Signing a release's SHA256SUMS, with a throwaway key made here: the
# release command's labirynt_sign_checksums (packaging/lib.sh) signs a copy
# of the packed folder's SHA256SUMS, gpgv accepts it with the exported
# public key, and refuses it once SHA256SUMS changes; the signing refuses
# a folder whose files do not match their SHA256SUMS.
#
# usage: checksums_signature.sh SOURCE PACKAGES
set -u
source=$1 packages=$2

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-signing.XXXXXX") || exit 1
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$work"' EXIT
mkdir -m 700 "$GNUPGHOME"

# The release maker's key, for this test alone.
gpg --batch --quiet --passphrase '' --quick-gen-key 'labirynt test release <release@example.org>' \
	ed25519 sign 1d 2>"$work/keygen.log" || { cat "$work/keygen.log" >&2; fail "making a key"; }
fingerprint=$(gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$fingerprint" ] || fail "no key made"

# What a verifier runs, with the published key.
check() { gpgv --keyring "$work/labirynt-release-key.gpg" SHA256SUMS.asc SHA256SUMS; }

# shellcheck source=packaging/lib.sh
. "$source/packaging/lib.sh"
cp -r "$packages" "$work/release"
labirynt_sign_checksums "$fingerprint" "$work/release" || fail "labirynt_sign_checksums"
gpg --batch --export "$fingerprint" >"$work/labirynt-release-key.gpg"
(cd "$work/release" && check) || fail "gpgv refused the signed SHA256SUMS"
echo "ok: signed, and gpgv accepts it"

printf '%064d  a-file-slipped-in\n' 0 >>"$work/release/SHA256SUMS"
if (cd "$work/release" && check) 2>"$work/refused"; then
	fail "gpgv accepted a changed SHA256SUMS"
fi
grep -q 'BAD signature' "$work/refused" || { cat "$work/refused" >&2; fail "no BAD signature"; }
echo "ok: a changed SHA256SUMS is refused: $(grep -m 1 'BAD signature' "$work/refused")"

if labirynt_sign_checksums "$fingerprint" "$work/release" 2>"$work/refused"; then
	fail "labirynt_sign_checksums signed a folder whose files do not match its SHA256SUMS"
fi
echo "ok: the signing refuses $(cat "$work/refused")"
