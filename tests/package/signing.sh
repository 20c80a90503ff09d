#!/bin/bash
# Signing at release time, with a certificate and key made here for this
# test alone, packed once: the release packed signed carries a signed exe,
# in the zip and in the installer, and a signed installer, each verifying
# against that certificate; the exe with its signature removed is the one
# the workflow packed unsigned, bit for bit, and the zip's other files are
# the unsigned zip's.  A rebuild handed the published signed exe takes it in
# place of its own, and refuses one that is not the exe it built: packing
# with it is verify's, not repeated here.
#
# usage: signing.sh PACK_CONF PACKAGES SOURCE CMAKE
#   PACK_CONF  the build's packing settings
#   PACKAGES   the unsigned release that the build packed
set -u
conf=$1 packages=$2 source=$3 cmake=$4

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-sign.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
unset LABIRYNT_SIGN_CERT LABIRYNT_SIGN_KEY LABIRYNT_SIGN_PKCS12 LABIRYNT_SIGN_PASS_FILE \
	LABIRYNT_SIGN_TIMESTAMP LABIRYNT_SIGNED_EXE

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=labirynt throwaway signer' \
	-addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" \
	2>/dev/null || fail "openssl cannot make a certificate"

# The one file in $1 whose name ends in $2.
one() {
	local file
	file=$(cd "$1" && printf '%s\n' * | grep -- "$2\$")
	[ "$(wc -w <<<"$file")" -eq 1 ] || fail "expected one $2 in $1, found: $file"
	echo "$1/$file"
}
# The zip in $1, unpacked into $2.
unzip_into() {
	{ mkdir "$2" && (cd "$2" && "$cmake" -E tar xf "$(one "$1" .zip)"); } || fail "cannot unpack $1"
}
verifies() {
	osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.log" 2>&1 ||
		{ cat "$work/verify.log" >&2 && fail "${1##*/} does not verify"; }
	echo "verifies: ${1##*/}"
}

# The one packing, signed.
LABIRYNT_SIGN_CERT=$work/cert.pem LABIRYNT_SIGN_KEY=$work/key.pem \
	bash "$source/packaging/pack.sh" "$conf" "$work/signed" >"$work/pack.log" 2>&1 ||
	{ cat "$work/pack.log" >&2 && fail "packing signed failed"; }
bash "$source/tests/package/check.sh" checksums "$work/signed" || fail "SHA256SUMS"
unzip_into "$work/signed" "$work/signed-zip"
unzip_into "$packages" "$work/unsigned-zip"
signed=$work/signed-zip/labirynt.exe unsigned=$work/unsigned-zip/labirynt.exe
verifies "$signed"
msi=$(one "$work/signed" .msi)
verifies "$msi"
bash "$source/packaging/sign.sh" same "$signed" "$unsigned" ||
	fail "the signed exe is not the unsigned one signed"
# The installer installs that very exe, in whichever scope.
{ mkdir "$work/msi" && msiextract -C "$work/msi" "$msi" >/dev/null; } || fail "msiextract cannot read ${msi##*/}"
copies=0
while IFS= read -r installed; do
	cmp "$installed" "$signed" || fail "the installer's ${installed#"$work/msi/"} is not the zip's signed exe"
	copies=$((copies + 1))
done < <(find "$work/msi" -type f -name labirynt.exe)
[ "$copies" -gt 0 ] || fail "the installer holds no labirynt.exe"
echo "the installer's $copies copies of the exe are the zip's signed one"
# The rest of the zip is as unsigned.
diff -r -x labirynt.exe "$work/signed-zip" "$work/unsigned-zip" || fail "signing changed the zip's other files"
echo "the zip's other files are the unsigned zip's"

# A rebuild's exe, as packing hands it to sign.sh: given the published
# signed exe, the exe built is replaced by it; given an exe signed that is
# not the one built, the rebuild stops and keeps its own.
cp "$unsigned" "$work/rebuilt.exe"
LABIRYNT_SIGNED_EXE=$signed bash "$source/packaging/sign.sh" exe "$work/rebuilt.exe" ||
	fail "the rebuild refused the published exe"
cmp "$work/rebuilt.exe" "$signed" || fail "the rebuild does not take the published exe"
{ osslsigncode remove-signature -in "$signed" -out "$work/stripped.exe" >/dev/null &&
	printf 'X' | dd of="$work/stripped.exe" bs=1 seek=1000 conv=notrunc 2>/dev/null &&
	osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -h sha256 \
		-in "$work/stripped.exe" -out "$work/forged.exe" >/dev/null; } || fail "cannot make a forged exe"
cp "$unsigned" "$work/rebuilt.exe"
! LABIRYNT_SIGNED_EXE=$work/forged.exe bash "$source/packaging/sign.sh" exe "$work/rebuilt.exe" \
	2>"$work/refused" || fail "a rebuild took a signed exe that it did not build"
cmp -s "$work/rebuilt.exe" "$unsigned" || fail "a refused exe changed the rebuild's"
echo "refused: $(cat "$work/refused")"
