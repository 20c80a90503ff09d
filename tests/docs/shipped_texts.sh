#!/bin/bash
# What the texts of a packed release say, read where they ship.
#
# usage: shipped_texts.sh changelog DIR   the zip's CHANGELOG.txt names
#                                         nothing that the zip lacks
#        shipped_texts.sh notices DIR     each package that the notices
#                                         name has the source of its code
#                                         named, as its Built-Using gives it
#   DIR  the folder that the release was packed into
set -u
what=$1 dir=$(cd "$2" && pwd) || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-texts.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# The one archive of the release, unpacked into $work/unpacked.
unpack() {
	local archive
	archive=$(find "$dir" -maxdepth 1 -type f \( -name '*.zip' -o -name '*.tar.gz' \) \
		! -name '*-source.tar.gz')
	[ "$(wc -l <<<"$archive")" -eq 1 ] && [ -n "$archive" ] || fail "expected one archive in $dir"
	mkdir "$work/unpacked"
	(cd "$work/unpacked" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"
	echo "${archive##*/}"
}

case $what in
changelog)
	# What only the Linux packages, or the release's folder, have: the
	# other targets, the packages and their tools, the checksums.
	archive=$(unpack) || exit 1
	text=$work/unpacked/CHANGELOG.txt
	[ -f "$text" ] || fail "$archive holds no CHANGELOG.txt"
	lacks='\.deb\>|tar\.gz|\<(arm64|aarch64|arm32|armhf|x86_64)\>|Raspberry|qemu|SHA256SUMS|sha256sum|source archive|hardening flags|manual page|\<man\>|\<apt(-get)?\>|dpkg'
	named=$(grep -nEi "$lacks" "$text" | tr -d '\r')
	if [ -n "$named" ]; then
		sed 's/^/    /' <<<"$named" >&2
		fail "$archive: CHANGELOG.txt names what the zip does not have"
	fi
	echo "ok: $archive: CHANGELOG.txt names nothing that the zip lacks"
	;;
notices)
	archive=$(unpack) || exit 1
	notices=$(find "$work/unpacked" -name 'THIRD-PARTY-NOTICES*')
	[ -n "$notices" ] || fail "$archive holds no THIRD-PARTY-NOTICES"
	tr -d '\r' <"$notices" >"$work/notices"
	# "== PACKAGE VERSION ==", apart from the other headings.
	packages=$(sed -n 's/^== \([^ ]*\) \([^ ]*[0-9][^ ]*\) ==$/\1/p' "$work/notices")
	[ -n "$packages" ] || fail "the notices name no package"
	for package in $packages; do
		section=$(sed -n "/^== $package /,/^== /p" "$work/notices")
		used=$(dpkg-query -W -f '${Built-Using}\n' "$package" 2>/dev/null | head -n 1) ||
			fail "$package is not installed"
		if [ -z "$used" ]; then
			sources="$(dpkg-query -W -f '${source:Package} ${source:Version}\n' "$package" | head -n 1)"
		else
			sources=$(tr ',' '\n' <<<"$used" | sed -nE 's/^ *([^ ]+) *\(= *([^ )]+)\) *$/\1 \2/p')
			[ -n "$sources" ] || fail "$package: cannot read its Built-Using, '$used'"
		fi
		while read -r source version; do
			grep -qxF "  https://snapshot.debian.org/package/$source/$version/" <<<"$section" ||
				fail "the notice of $package does not give the source of its code, $source $version"
			echo "ok: $package: $source $version"
		done <<<"$sources"
	done
	;;
*) fail "unknown check $what" ;;
esac
