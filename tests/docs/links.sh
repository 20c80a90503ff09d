#!/bin/bash
# Every link in a guide, as a package ships it, leads to a file that the
# package holds beside it: the tar.gz and a plain install keep the guides
# as they are, the Debian package compresses them, and the copies link
# each other by the names they have there.  Links to addresses on the web
# and to headings are not files, and are left alone.
#
# usage: links.sh --install CMAKE BUILD   the build's own install
#        links.sh --packages DIR          every .deb and .tar.gz a release
#                                         packed into DIR, the source aside
#        links.sh PACKAGE...              a .deb or a .tar.gz, unpacked
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-links.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0

# The links of every guide under $1, each checked beside its guide.
check_tree() {
	local tree=$1 what=$2 guide text target found=0 links
	while IFS= read -r guide; do
		case $guide in
		*.gz) text=$(gunzip -c "$guide") ;;
		*) text=$(cat "$guide") ;;
		esac
		found=$((found + 1))
		links=$(grep -oE '\]\([^)]*\)' <<<"$text" | sed 's/^](//; s/)$//' |
			grep -vE '^(#|[a-z]+:)' | sort -u)
		for target in $links; do
			[ -f "$(dirname "$guide")/$target" ] ||
				fail_later "$what: ${guide#"$tree"/} links $target, which it does not hold"
		done
		echo "${guide#"$tree"/}:" ${links:+"${links//$'\n'/ }"}
	done < <(find "$tree" -type f \( -name 'README*.md' -o -name 'README*.md.gz' \) | sort)
	[ "$found" -gt 0 ] || fail_later "$what holds no guide"
}

if [ "$1" = --packages ]; then
	mapfile -t packages < <(find "$2" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' \) \
		! -name '*-source.tar.gz' | sort)
	[ ${#packages[@]} -gt 0 ] || fail "$2 holds no .deb or .tar.gz"
	set -- "${packages[@]}"
fi
if [ "$1" = --install ]; then
	"$2" --install "$3" --prefix "$work/tree" >/dev/null || exit 1
	check_tree "$work/tree" "the install"
else
	for package; do
		rm -rf "$work/tree" && mkdir "$work/tree"
		case $package in
		*.deb) dpkg-deb -x "$package" "$work/tree" ;;
		*.tar.gz) tar -xzf "$package" -C "$work/tree" ;;
		*) fail "$package: neither a .deb nor a .tar.gz" ;;
		esac || exit 1
		check_tree "$work/tree" "${package##*/}"
	done
fi
[ "$status" -ne 0 ] || echo "ok: every link leads to a file beside its guide"
exit $status
