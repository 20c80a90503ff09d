#!/bin/bash
# The two changelogs at the two points where a version changes: CHANGELOG.md,
# the one place that states the upstream version, and debian/changelog,
# which dch keeps as Debian keeps any package's.
#
# usage: changelog.sh release VERSION [SOURCE]
#          CHANGELOG.md's "## Unreleased" becomes "## VERSION (YYYY-MM-DD)",
#          and debian/changelog's development entry gives way to the
#          release's, VERSION-1 for unstable, signed by DEBFULLNAME
#          <DEBEMAIL>, whom debian/control then names as the Maintainer
#        changelog.sh open NEXT [SOURCE]
#          a new "## Unreleased" on top of CHANGELOG.md, and a development
#          entry, LAST+dev-1 for UNRELEASED, on top of debian/changelog,
#          LAST being the release just made and NEXT the one worked towards
#   SOURCE  the source tree, by default the one this script is in
#
# The date is today's, or SOURCE_DATE_EPOCH's where that is set.  A
# snapshot's own version (LAST+dev-1+git...) is never written here:
# packaging/deb.sh sets it in the build's copy.
#
# The maintainer's name is written as it is given: Polish letters, '&', '/'
# and backslashes included.  A name or an address that the Debian fields
# cannot hold as written (a line break, '<' or '>') is refused.  The three
# files change together or not at all: each step writes into copies, which
# take the files' places only once every step has passed.
set -euo pipefail
what=${1:-} version=${2:-}
usage() {
	echo "usage: changelog.sh release VERSION [SOURCE] | changelog.sh open NEXT [SOURCE]" >&2
	exit 2
}
if [[ $what != release && $what != open ]] || [ -z "$version" ]; then usage; fi
source=${3:-$(cd "$(dirname "$0")/.." && pwd)}
changelog=$source/CHANGELOG.md debian=$source/debian/changelog control=$source/debian/control
export LC_ALL=C TZ=UTC
labirynt_me=changelog
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/lib.sh"

[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "a version is X.Y.Z, not '$version'"
labirynt_changelog "$changelog" || exit 1
last=${labirynt_version%+dev}
dpkg --compare-versions "$version" gt "$last" || fail "$version does not come after $last"
now=${SOURCE_DATE_EPOCH:-$(date +%s)}

case $what in
release)
	[[ $labirynt_version == *+dev ]] || fail "$changelog does not start with \"## Unreleased\""
	if [ -z "${DEBFULLNAME:-}" ] || [ -z "${DEBEMAIL:-}" ]; then
		fail "a release names its Debian maintainer: set DEBFULLNAME and DEBEMAIL"
	fi
	# The trailer of a Debian entry and the Maintainer field are
	# "NAME <ADDRESS>", on one line.
	if [[ $DEBFULLNAME == *[$'\n\r\t<>']* || $DEBFULLNAME == " "* || $DEBFULLNAME == *" " ]]; then
		fail "DEBFULLNAME='$DEBFULLNAME': a maintainer's name holds no line break, tab, '<' or '>', nor spaces at its ends"
	fi
	[[ $DEBEMAIL =~ ^[^[:space:]\<\>@]+@[^[:space:]\<\>@]+$ ]] ||
		fail "DEBEMAIL='$DEBEMAIL' is not an address: one word with one @, and no '<' or '>'"
	;;
open)
	[[ $labirynt_version != *+dev ]] || fail "$changelog already starts with \"## Unreleased\""
	;;
esac

# Every step writes into these copies.
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-changelog.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$changelog" "$work/CHANGELOG.md"
cp "$debian" "$work/changelog"
cp "$control" "$work/control"
originals=("$changelog" "$debian" "$control")
changelog=$work/CHANGELOG.md debian=$work/changelog control=$work/control

# dch, without the caller's configuration, and its entry dated $now.
dch() {
	local said
	said=$(command dch --no-conf "$@" 2>&1) || { echo "$said" >&2 && fail "dch $*"; }
	grep -v 'release names are not known' <<<"$said" >&2 || true
	labirynt_dch_date "$debian" "$now"
}

case $what in
release)
	sed -i "0,/^## Unreleased\$/s//## $version ($(date -d "@$now" +%F))/" "$changelog"
	# The development entry was never uploaded: the release's takes its
	# place.  The first entry is Debian's initial release.
	if [ "$(dpkg-parsechangelog -l "$debian" -S Distribution)" = UNRELEASED ]; then
		sed -i '1,/^ -- /d' "$debian"
		sed -i '1{/^$/d}' "$debian"
	fi
	entry="New upstream release; changelog.gz lists its changes."
	if [ ! -s "$debian" ]; then
		rm -f "$debian"
		entry="Initial release; changelog.gz lists the program's changes."
		dch --changelog "$debian" --create --package "$(perl "$labirynt_top/packaging/control" source "$control")" \
			--newversion "$version-1" --distribution unstable "$entry"
	else
		dch --changelog "$debian" --newversion "$version-1" --distribution unstable \
			--force-distribution "$entry"
	fi
	# Its dollars escaped, or dpkg would take ${...} in it for a variable.
	perl "$labirynt_top/packaging/control" set-maintainer "$control" "$DEBFULLNAME <$DEBEMAIL>"
	;;
open)
	sed -i '0,/^## /s//## Unreleased\n\n&/' "$changelog"
	# Signed by the release's maintainer, unless the one who opens says
	# otherwise.
	labirynt_maintainer "$control" || exit 1
	dch --changelog "$debian" --newversion "$last+dev-1" --distribution UNRELEASED \
		"Development version after $last, towards $version; changelog.gz lists its changes."
	;;
esac

# Every step has passed: the copies take the files' places.
cat "$changelog" >"${originals[0]}"
cat "$debian" >"${originals[1]}"
cat "$control" >"${originals[2]}"
