#!/bin/bash
# Signs the SHA256SUMS of each release folder with the release maker's
# OpenPGP key: SHA256SUMS.asc beside it, a detached signature that gpgv,
# on every Debian system, checks against the published key.  The key stays
# in the release maker's keyring (or on a card); nothing of it is written
# here.
#
# usage: packaging/sign-checksums.sh KEY FOLDER...
#   KEY     the signing key, as gpg's --local-user takes it (a fingerprint)
#   FOLDER  a folder that a release workflow packed, with its SHA256SUMS
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: sign-checksums.sh KEY FOLDER..." >&2 && exit 2; }
key=$1
shift
for folder; do
	[ -f "$folder/SHA256SUMS" ] || { echo "sign-checksums: $folder holds no SHA256SUMS" >&2 && exit 1; }
	# Every file it lists is there as listed: a signature vouches for them.
	(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) ||
		{ echo "sign-checksums: $folder does not match its SHA256SUMS" >&2 && exit 1; }
	rm -f "$folder/SHA256SUMS.asc"
	gpg --batch --yes --local-user "$key" --armor --detach-sign \
		--output "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS"
	echo "signed: $folder/SHA256SUMS.asc"
done
