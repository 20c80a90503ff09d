#!/bin/bash
# Writes debian/changelog from CHANGELOG.md, the one place where a version
# is stated: an entry for each release heading "## VERSION (YYYY-MM-DD)",
# its items as Debian's "  * " items, those under "### For builders" and
# "### On Windows" left out, signed by debian/control's Maintainer.  Between
# releases ("## Unreleased" on top) the newest entry is the development
# version, VERSION+dev, whose changes CHANGELOG.md lists.
#
# An entry that debian/changelog already has keeps its time; a new one is
# dated now (or at SOURCE_DATE_EPOCH, where that is set).  So the release
# commit and the commit that opens the next version each run this once,
# and the file changes only there.
#
# usage: changelog.sh [--check] [SOURCE]
#   --check  change nothing; fail, showing the difference, where
#            debian/changelog is not what CHANGELOG.md makes of it
#   SOURCE   the source tree, by default the one this script is in
set -euo pipefail
check=false
if [ "${1:-}" = --check ]; then
	check=true
	shift
fi
source=${1:-$(cd "$(dirname "$0")/.." && pwd)}
changelog=$source/CHANGELOG.md debian=$source/debian/changelog control=$source/debian/control
export LC_ALL=C

field() { sed -n "s/^$1: //p" "$control" | head -n 1; }
name=$(field Source) maintainer=$(field Maintainer)
{ [ -n "$name" ] && [ -n "$maintainer" ]; } ||
	{ echo "changelog: $control names no Source or no Maintainer" >&2 && exit 2; }

# VERSION STAMP for each entry debian/changelog has now.
declare -A stamp_of
if [ -f "$debian" ]; then
	while read -r version stamp; do
		stamp_of[$version]=$stamp
	done < <(awk -v name="$name" '
		index($0, name " (") == 1 { version = substr($2, 2, length($2) - 2) }
		/^ -- / && version != "" { sub(/^ -- .*>  /, ""); print version, $0; version = "" }' "$debian")
fi
now=$(date -u -R ${SOURCE_DATE_EPOCH:+-d "@$SOURCE_DATE_EPOCH"})

# The entries, each closed by a line "STAMP VERSION" for the loop below to
# sign and date.
entries() {
	awk '
		function fail(why) {
			print "changelog: " FILENAME ":" FNR ": " why > "/dev/stderr"
			failed = 1
			exit 1
		}
		function close_entry() {
			if (version == "")
				return
			# A Debian changelog has no empty entry.
			if (!items)
				print "  * No changes but the version."
			print "STAMP " version
			version = ""
			items = 0
		}
		/^## / {
			close_entry()
			skip = 0
			if ($0 == "## Unreleased") {
				if (entries > 0)
					fail("\"## Unreleased\" stands below a release")
				unreleased = 1
				next
			}
			if ($2 !~ /^[0-9]+\.[0-9]+\.[0-9]+$/ || $3 !~ /^\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)
				fail("a release heading is \"## VERSION (YYYY-MM-DD)\"")
			if (unreleased && entries == 0) {
				printf "%s (%s+dev) unstable; urgency=medium\n\n", ENVIRON["NAME"], $2
				print "  * Development version: CHANGELOG.md lists its changes."
				print "STAMP " $2 "+dev"
				print ""
			} else if (entries > 0)
				print ""
			version = $2
			entries++
			printf "%s (%s) unstable; urgency=medium\n\n", ENVIRON["NAME"], version
			next
		}
		# The package has no use for the notes to builders, nor for what
		# changed on Windows alone.
		/^### / { skip = ($0 == "### For builders" || $0 == "### On Windows"); next }
		version == "" || skip { next }
		/^- / { print "  * " substr($0, 3); items++; next }
		/^  / { print "  " $0; next }
		END {
			if (failed)
				exit 1
			if (entries == 0)
				fail("no release section")
			close_entry()
		}' "$changelog"
}

made=$(NAME=$name entries | while IFS= read -r line; do
	if [[ $line == 'STAMP '* ]]; then
		version=${line#STAMP }
		printf '\n -- %s  %s\n' "$maintainer" "${stamp_of[$version]:-$now}"
	else
		printf '%s\n' "$line"
	fi
done)
if $check; then
	if ! diff -u "$debian" <(printf '%s\n' "$made") >&2; then
		echo "changelog: $debian is not what CHANGELOG.md makes of it;" \
			"run bash packaging/changelog.sh and commit the result" >&2
		exit 1
	fi
	echo "ok: $debian is what CHANGELOG.md makes of it"
else
	printf '%s\n' "$made" >"$debian"
fi
