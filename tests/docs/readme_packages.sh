#!/bin/bash
# The README's install line names the packages that CI's newcomer check
# (.ci/newcomer) installs on a minimal Debian, and no others: the check
# reads them from PACKAGES, never from the guides, so each guide is held
# to that list here.
#
# usage: readme_packages.sh PACKAGES GUIDE...
set -u

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

read -r -a want <"$1" || fail "$1: no packages"
shift
status=0
for guide; do
	mapfile -t lines < <(sed -n 's/^    apt-get install --no-install-recommends //p' "$guide")
	if [ ${#lines[@]} -ne 1 ]; then
		fail_later "$guide: ${#lines[@]} lines 'apt-get install --no-install-recommends', not one"
	elif [ "${lines[0]}" != "${want[*]}" ]; then
		fail_later "$guide installs '${lines[0]}'; the newcomer check installs '${want[*]}'"
	else
		echo "ok: $guide: apt-get install --no-install-recommends ${lines[0]}"
	fi
done
exit $status
