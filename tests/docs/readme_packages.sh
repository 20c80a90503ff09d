#!/bin/bash
# The README's install line names the packages that CI's newcomer check
# (.ci/newcomer) installs on a minimal Debian, and no others: the check
# reads them from PACKAGES, never from the guides, so each guide is held
# to that list here.
#
# usage: readme_packages.sh PACKAGES GUIDE...
set -u
read -r -a want <"$1" || { echo "FAIL: $1: no packages" >&2 && exit 1; }
shift
status=0
for guide; do
	mapfile -t lines < <(sed -n 's/^    apt-get install --no-install-recommends //p' "$guide")
	if [ ${#lines[@]} -ne 1 ]; then
		echo "FAIL: $guide: ${#lines[@]} lines 'apt-get install --no-install-recommends', not one" >&2
		status=1
	elif [ "${lines[0]}" != "${want[*]}" ]; then
		echo "FAIL: $guide installs '${lines[0]}'; the newcomer check installs '${want[*]}'" >&2
		status=1
	else
		echo "ok: $guide: apt-get install --no-install-recommends ${lines[0]}"
	fi
done
exit $status
