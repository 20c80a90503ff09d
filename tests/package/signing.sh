#!/bin/bash
# Signing at release time, with a certificate and key made here for this
# test alone: the release packed signed carries a signed exe, in the zip and
# in the installer, and a signed installer, each verifying against that
# certificate; the exe with its signature removed is the unsigned release's
# bit for bit; and a rebuild handed the published signed exe packs the same
# zip, bit for bit, and the same installer but for its signature.  An exe
# that is not the one built is refused.
#
# usage: signing.sh PACK_CONF PACKAGES SOURCE CMAKE
#   PACK_CONF  the build's packing settings
#   PACKAGES   the unsigned release that the build packed
set -u
conf=$1 packages=$2 source=$3 cmake=$4

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-sign.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
unset LABIRYNT_SIGN_CERT LABIRYNT_SIGN_KEY LABIRYNT_SIGN_PKCS12 LABIRYNT_SIGN_PASS_FILE \
	LABIRYNT_SIGN_TIMESTAMP LABIRYNT_SIGNED_EXE

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj '/CN=labirynt throwaway signer' \
	-addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" \
	2>/dev/null || fail "openssl cannot make a certificate"

# Packs the release into $1, with the environment that follows.
pack() {
	local out=$1
	shift
	env "$@" bash "$source/packaging/pack.sh" "$conf" "$out" >"$work/pack.log" 2>&1
}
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

pack "$work/signed" LABIRYNT_SIGN_CERT="$work/cert.pem" LABIRYNT_SIGN_KEY="$work/key.pem" ||
	{ cat "$work/pack.log" >&2 && fail "packing signed failed"; }
bash "$source/tests/package/check.sh" checksums "$work/signed" || fail "SHA256SUMS"
unzip_into "$work/signed" "$work/signed-zip"
unzip_into "$packages" "$work/unsigned-zip"
verifies "$work/signed-zip/labirynt.exe"
verifies "$(one "$work/signed" .msi)"
bash "$source/packaging/sign.sh" same "$work/signed-zip/labirynt.exe" \
	"$work/unsigned-zip/labirynt.exe" || fail "the signed exe is not the unsigned one signed"
# The rest of the zip is as unsigned.
rm "$work/signed-zip/labirynt.exe" "$work/unsigned-zip/labirynt.exe"
diff -r "$work/signed-zip" "$work/unsigned-zip" || fail "signing changed the zip's other files"

# A rebuild, as one who verifies the release makes it, with the published
# signed exe.
unzip_into "$work/signed" "$work/published"
pack "$work/rebuilt" LABIRYNT_SIGNED_EXE="$work/published/labirynt.exe" ||
	{ cat "$work/pack.log" >&2 && fail "the rebuild with the signed exe failed"; }
cmp "$(one "$work/signed" .zip)" "$(one "$work/rebuilt" .zip)" || fail "the zips differ"
echo "the rebuild's zip is the signed release's"
bash "$source/packaging/sign.sh" same "$(one "$work/signed" .msi)" "$(one "$work/rebuilt" .msi)" ||
	fail "the signed installer is not the rebuild's"
# The comparison sees the exe inside: the unsigned release's installer
# holds the unsigned one.
! bash "$source/packaging/sign.sh" same "$(one "$work/signed" .msi)" "$(one "$packages" .msi)" \
	>/dev/null 2>&1 || fail "the signed installer compares equal to one with another exe"

# An exe signed that the build did not make: the rebuild stops.
cp "$work/published/labirynt.exe" "$work/other.exe"
{ osslsigncode remove-signature -in "$work/other.exe" -out "$work/stripped.exe" >/dev/null &&
	printf 'X' | dd of="$work/stripped.exe" bs=1 seek=1000 conv=notrunc 2>/dev/null &&
	osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -h sha256 \
		-in "$work/stripped.exe" -out "$work/forged.exe" >/dev/null; } || fail "cannot make a forged exe"
! pack "$work/forged" LABIRYNT_SIGNED_EXE="$work/forged.exe" ||
	fail "a rebuild took a signed exe that it did not build"
grep 'sign.sh' "$work/pack.log"
echo "refused: a signed exe that is not the one built"
