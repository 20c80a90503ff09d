#!/bin/bash
# Makes the Windows installer from the installed Windows tree (what the zip
# holds): packaging/labirynt.wxs, built by msitools' wixl, and completed by
# msibuild with what wixl 0.101 cannot write.
#
# usage: msi.sh SOURCE TREE VERSION OUT
#   SOURCE   the source folder: packaging/labirynt.wxs, the icon, LICENSE
#   TREE     the installed tree; every file in it is installed
#   VERSION  the release's version, X.Y.Z or X.Y.Z+dev
#   OUT      the .msi to write
#
# Two runs on the same tree give the same bytes: wixl runs under a clock
# stopped at SOURCE_DATE_EPOCH, which dates the summary information, and
# every code in the package is derived from the version and the contents
# instead of drawn at random.
set -euo pipefail
source=$1 tree=$2 version=$3 out=$4
: "${SOURCE_DATE_EPOCH:?msi.sh: SOURCE_DATE_EPOCH is not set}"
export LC_ALL=C TZ=UTC

# Every version of labirynt shares it, so that each replaces the one
# before; never change it.
upgrade_code=0BFCE17B-09D9-439F-8BE1-FB74EBEBA7B9

# An installer's version is three numbers, of which Windows compares only
# these three.  A release X.Y.Z is X.Y.Z.  A build between releases,
# X.Y.Z+dev, is X.Y.Z.1: Settings shows it apart from the release, and
# since the fourth number is not compared, the release and the dev build
# each replace the other (same-version upgrades are allowed below), while
# the next release, whatever its number, replaces the dev build, and the
# dev build refuses to go over it.
if [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)(\+dev)?$ ]]; then
	product_version=${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.${BASH_REMATCH[3]}
	[ -z "${BASH_REMATCH[4]}" ] || product_version+=.1
	if [ "${BASH_REMATCH[1]}" -gt 255 ] || [ "${BASH_REMATCH[2]}" -gt 255 ] ||
		[ "${BASH_REMATCH[3]}" -gt 65535 ]; then
		echo "msi.sh: $version does not fit an installer's version (255.255.65535 at most)" >&2
		exit 2
	fi
else
	echo "msi.sh: $version is neither X.Y.Z nor X.Y.Z+dev" >&2
	exit 2
fi

# A name-based (version 5) UUID, in upper case, as the installer writes
# its codes: SHA-1 over the namespace's 16 bytes and the name.
uuid5() {
	local namespace=${1//-/} name=$2 hex variant
	# shellcheck disable=SC2059,SC2001 # the format is the namespace as \x escapes, made by sed
	hex=$({ printf "$(sed 's/../\\x&/g' <<<"$namespace")" && printf '%s' "$name"; } |
		sha1sum | cut -c1-32)
	variant=$(printf '%X' $((0x${hex:16:1} & 3 | 8)))
	hex=${hex:0:12}5${hex:13:3}$variant${hex:17}
	hex=${hex^^}
	echo "${hex:0:8}-${hex:8:4}-${hex:12:4}-${hex:16:4}-${hex:20:12}"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-msi.XXXXXX")
trap 'rm -rf "$work"' EXIT
# wixl takes its sources by paths relative to where it runs.  The cabinet
# keeps each file's time, the release's.
cp -R "$tree" "$work/files"
find "$work/files" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
cp "$source/packaging/labirynt.ico" "$work/"

# One component a file, each its own key, in INSTALLDIR; the program is
# the first.  An id holds letters, digits, underscores and full stops.
mapfile -t files < <(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
[ ${#files[@]} -gt 0 ] || { echo "msi.sh: $tree holds no file" >&2 && exit 2; }
{
	echo '<?xml version="1.0" encoding="utf-8"?>'
	echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
	echo '<DirectoryRef Id="INSTALLDIR">'
	for file in "${files[@]}"; do
		[[ $file != */* ]] || { echo "msi.sh: $file: the tree must be flat" >&2 && exit 2; }
		id=${file//[^A-Za-z0-9_.]/_}
		echo "<Component Id=\"$id\" Guid=\"$(uuid5 $upgrade_code "component $id $version")\">"
		echo "<File Id=\"$id\" Name=\"$file\" Source=\"files/$file\" KeyPath=\"yes\"/>"
		echo '</Component>'
	done
	echo '</DirectoryRef>'
	echo '<ComponentGroup Id="Files">'
	for file in "${files[@]}"; do
		echo "<ComponentRef Id=\"${file//[^A-Za-z0-9_.]/_}\"/>"
	done
	echo '</ComponentGroup></Fragment></Wix>'
} >"$work/files.wxs"

# The product code follows the version and what is installed, so that two
# different builds of one dev version are two products, the later
# replacing the earlier; the package code follows the package's contents.
contents=$( (cd "$tree" && sha256sum -- "${files[@]}") &&
	sha256sum <"$source/packaging/labirynt.wxs" && sha256sum <"$source/packaging/labirynt.ico" &&
	sha256sum <"$0")
digest=$(sha256sum <<<"$version $contents" | cut -c1-64)
product_code=$(uuid5 $upgrade_code "product $version $digest")
package_code=$(uuid5 $upgrade_code "package $version $digest")

name=labirynt
# The publisher is the holder of the copyright, as in the exe's properties.
manufacturer=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source/LICENSE" | head -n 1)
[ -n "$manufacturer" ] || { echo "msi.sh: no copyright line in LICENSE" >&2 && exit 2; }

# -f: a clock that stands still; faketime alone starts it there and lets it
# run, and a run that crosses a second writes another time.
clock=(faketime -f "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')")
(cd "$work" && "${clock[@]}" wixl --arch x64 -o labirynt.msi \
	-D Name="$name" -D Version="$version" -D ProductVersion="$product_version" \
	-D Manufacturer="$manufacturer" -D Icon=labirynt.ico \
	-D UpgradeCode="$upgrade_code" -D ProductCode="$product_code" \
	-D PackageCode="$package_code" \
	-D UserPathGuid="$(uuid5 $upgrade_code "component UserPath $version")" \
	-D SystemPathGuid="$(uuid5 $upgrade_code "component SystemPath $version")" \
	"$source/packaging/labirynt.wxs" files.wxs)

# What wixl 0.101 cannot write:
# - PATH: the installer's own Environment table appends ([~];) the folder
#   to the user's PATH (=-PATH) or the system's (=-*PATH), and on removal
#   takes out that part and nothing else (the - of =-);
# - which of the two: a component condition, which wixl does not write;
# - same-version upgrades, so that a release and a dev build of it, which
#   Windows sees as one version, never stay installed side by side: the
#   upgrade's upper bound becomes inclusive (513 = 512 + 1);
# - the package code, which wixl draws at random.
# A newer wixl (Debian 13's) writes the Environment table, empty, and
# its two actions itself: what is there already is not made again.
queries=()
# shellcheck disable=SC2016 # backquotes quote SQL names
grep -qx Environment <<<"$(msiinfo tables "$work/labirynt.msi")" ||
	queries+=('CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL,
		`Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE,
		`Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)')
sequence=$(msiinfo export "$work/labirynt.msi" InstallExecuteSequence)
for action in RemoveEnvironmentStrings:3300 WriteEnvironmentStrings:5200; do
	grep -q "^${action%%:*}"$'\t' <<<"$sequence" ||
		queries+=("INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
			VALUES ('${action%%:*}', ${action#*:})")
done
queries+=(
	"INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
		VALUES ('UserPath', '=-PATH', '[~];[INSTALLDIR]', 'UserPath')"
	"INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
		VALUES ('SystemPath', '=-*PATH', '[~];[INSTALLDIR]', 'SystemPath')"
	"UPDATE \`Component\` SET \`Condition\` = 'NOT ALLUSERS' WHERE \`Component\` = 'UserPath'"
	"UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS' WHERE \`Component\` = 'SystemPath'"
	"DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
	"INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
		VALUES ('{$upgrade_code}', '$product_version', 513, 'WIX_UPGRADE_DETECTED')"
)
for query in "${queries[@]}"; do
	"${clock[@]}" msibuild "$work/labirynt.msi" -q "$query" >"$work/log" 2>&1 ||
		{ cat "$work/log" >&2 && echo "msi.sh: msibuild failed: $query" >&2 && exit 1; }
done
"${clock[@]}" msibuild "$work/labirynt.msi" \
	-s "$name $version" "$manufacturer" "x64;1033" "{$package_code}"
mv "$work/labirynt.msi" "$out"
