#!/bin/bash
# Writes the Debian changelog of a package made from CHANGELOG.md: an entry
# for each release heading "## VERSION (YYYY-MM-DD)", its items as Debian's
# "  * " items, those under "### For builders" and "### On Windows" left
# out, signed by the package's maintainer.  Fails unless the newest
# entry is the package's version.
#
# usage: changelog.sh CHANGELOG NAME VERSION MAINTAINER
#   SOURCE_DATE_EPOCH is the release's time.
set -euo pipefail
changelog=$1 name=$2 version=$3 maintainer=$4
# The newest entry is dated at the release's time, so that it is
# always later than the one before; older entries at the start of
# their day.  "## Unreleased" is the development version's entry, and
# is left out of a release's.
# Strings reach awk through the environment: -v would read their
# backslashes as escapes.
NAME=$name VERSION=$version MAINTAINER=$maintainer NEWEST=@$SOURCE_DATE_EPOCH awk '
	function fail(why) {
		print "changelog: " FILENAME ":" FNR ": " why > "/dev/stderr"
		failed = 1
		exit 1
	}
	function close_entry() {
		if (version == "")
			return
		# A Debian changelog has no empty entry; a development
		# version just after a release has no items yet.
		if (!items)
			print "  * Development version."
		cmd = "date -u -R -d " (entries == 1 ? ENVIRON["NEWEST"] : date)
		cmd | getline stamp
		close(cmd)
		printf "\n -- %s  %s\n", ENVIRON["MAINTAINER"], stamp
		version = ""
		items = 0
	}
	/^## / {
		close_entry()
		skip = 0
		# A development version describes the changes since the
		# last release.
		if ($0 == "## Unreleased" && entries == 0 && ENVIRON["VERSION"] ~ /\+dev$/) {
			version = ENVIRON["VERSION"]
			entries++
			printf "%s (%s) unstable; urgency=medium\n\n", ENVIRON["NAME"], version
			next
		}
		if ($2 !~ /^[0-9]+\.[0-9]+\.[0-9]+$/)
			next
		date = $3
		gsub(/[()]/, "", date)
		if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)
			fail("a release heading is \"## VERSION (YYYY-MM-DD)\"")
		if (entries == 0 && $2 != ENVIRON["VERSION"])
			fail("the newest release is " $2 ", the package " ENVIRON["VERSION"])
		if (entries > 0)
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
	}
' "$changelog"
