#!/bin/bash
# Authenticode signatures for the Windows release, with osslsigncode.  The
# release maker's certificate and key stay outside the repository and the
# build folder; packing reads where they are from the environment:
#   LABIRYNT_SIGN_CERT and LABIRYNT_SIGN_KEY   certificate chain and key (PEM or DER)
#   or LABIRYNT_SIGN_PKCS12                    both in one PKCS#12 file
#   LABIRYNT_SIGN_PASS_FILE                    the key's password, if it has one
#   LABIRYNT_SIGN_TIMESTAMP                    an RFC 3161 time-stamping server's URL
# A rebuild that checks a signed release takes its signed exe instead:
#   LABIRYNT_SIGNED_EXE                        the published labirynt.exe
# Without any of them, nothing is signed.
#
# usage: sign.sh exe EXE       sign the program before it is packed
#        sign.sh msi MSI       sign the installer once it is made
#        sign.sh same SIGNED UNSIGNED
#                              whether SIGNED, its signature removed, is UNSIGNED
#
# A signature is laid over the file and removed again without a trace: the
# exe with its signature removed is the unsigned exe, bit for bit, and the
# .msi holds the unsigned one's tables and streams.
set -euo pipefail

# Its own way of stopping, not lib.sh's: verify copies this file alone into
# its sandbox, and runs it there with nothing beside it.
fail() {
	echo "sign.sh: $*" >&2
	exit 1
}

signing() {
	[ -n "${LABIRYNT_SIGN_KEY:-}${LABIRYNT_SIGN_PKCS12:-}" ]
}

# Signs $1 in place.
sign() {
	local file=$1 key signed=$1.signed
	if [ -n "${LABIRYNT_SIGN_PKCS12:-}" ]; then
		key=(-pkcs12 "$LABIRYNT_SIGN_PKCS12")
	else
		key=(-certs "${LABIRYNT_SIGN_CERT:?sign.sh: LABIRYNT_SIGN_CERT is not set}"
			-key "$LABIRYNT_SIGN_KEY")
	fi
	[ -z "${LABIRYNT_SIGN_PASS_FILE:-}" ] || key+=(-readpass "$LABIRYNT_SIGN_PASS_FILE")
	[ -z "${LABIRYNT_SIGN_TIMESTAMP:-}" ] || key+=(-ts "$LABIRYNT_SIGN_TIMESTAMP")
	rm -f "$signed"
	osslsigncode sign "${key[@]}" -h sha256 -n labirynt -in "$file" -out "$signed" >/dev/null ||
		fail "cannot sign $file"
	# In place, so that the file keeps its mode.
	cat "$signed" >"$file" && rm "$signed"
	echo "signed: ${file##*/}"
}

# Fails unless $1, its signature removed, is $2.  An .msi is a compound
# file that osslsigncode writes out anew in a layout of its own (which
# differs between its versions), so installers are compared by what
# they hold: every table and every stream, as msidump writes them out.
same() {
	local signed=$1 unsigned=$2 work status=0 msi
	work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-sign.XXXXXX")
	osslsigncode remove-signature -in "$signed" -out "$work/removed" >/dev/null ||
		{ rm -rf "$work" && fail "$signed has no signature to remove"; }
	if [[ $unsigned == *.msi ]]; then
		for msi in removed:"$work/removed" unsigned:"$unsigned"; do
			mkdir "$work/${msi%%:*}.d"
			msidump -d "$work/${msi%%:*}.d" -t -s "${msi#*:}" >/dev/null ||
				{ rm -rf "$work" && fail "msidump cannot read ${msi#*:}"; }
		done
		diff -r "$work/removed.d" "$work/unsigned.d" >&2 || status=1
	else
		cmp "$work/removed" "$unsigned" || status=1
	fi
	rm -rf "$work"
	return $status
}

case ${1:-} in
exe)
	exe=$2
	if [ -n "${LABIRYNT_SIGNED_EXE:-}" ]; then
		same "$LABIRYNT_SIGNED_EXE" "$exe" ||
			fail "$LABIRYNT_SIGNED_EXE, its signature removed, is not the exe built here"
		cat "$LABIRYNT_SIGNED_EXE" >"$exe"
		echo "signed as published: ${exe##*/}"
	elif signing; then
		sign "$exe"
	fi
	;;
msi) ! signing || sign "$2" ;;
same) same "$2" "$3" && echo "${2##*/}, its signature removed, is ${3##*/}" ;;
*) fail "usage: sign.sh exe EXE | msi MSI | same SIGNED UNSIGNED" ;;
esac
