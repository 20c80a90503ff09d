#!/bin/bash
# Makes the Windows installer from the installed Windows tree (what the zip
# holds): packaging/labirynt.wxs, built by msitools' wixl, and completed by
# msibuild with what wixl 0.101 cannot write.
#
# usage: msi.sh SOURCE TREE VERSION PRODUCT_VERSION OUT
#   SOURCE   the source folder: packaging/labirynt.wxs, the icon, LICENSE
#   TREE     the installed tree; every file in it is installed
#   VERSION  the release's version, X.Y.Z or X.Y.Z+dev
#   PRODUCT_VERSION
#            the installer's, as the build works it out
#            (cmake/Version.cmake): X.Y.Z, or X.Y.Z.1 for X.Y.Z+dev.
#            Windows compares only the three first numbers, so a release
#            and its dev build each replace the other (same-version
#            upgrades are allowed below), while the next release, whatever
#            its number, replaces the dev build, and the dev build refuses
#            to go over it
#   OUT      the .msi to write
#
# Two runs on the same tree give the same bytes: wixl runs under a clock
# stopped at SOURCE_DATE_EPOCH, which dates the summary information, and
# every code in the package is derived from the version and the contents
# instead of drawn at random.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: msi.sh SOURCE TREE VERSION PRODUCT_VERSION OUT" >&2 && exit 2; }
source=$1 tree=$2 version=$3 product_version=$4 out=$5
: "${SOURCE_DATE_EPOCH:?msi.sh: SOURCE_DATE_EPOCH is not set}"
export LC_ALL=C TZ=UTC

# Every version of labirynt shares it, so that each replaces the one
# before; never change it.
upgrade_code=0BFCE17B-09D9-439F-8BE1-FB74EBEBA7B9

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

name=labirynt
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-msi.XXXXXX")
trap 'rm -rf "$work"' EXIT
# wixl takes its sources by paths relative to where it runs.  The cabinet
# keeps each file's time, the release's.
cp -R "$tree" "$work/files"
find "$work/files" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
cp "$source/packaging/labirynt.ico" "$work/"

# The installed tree, once for each scope (see labirynt.wxs).  For the
# user, one component of every file, keyed by its folder's value under
# HKCU, with the user's Start-menu entry, and the two folders it makes in
# the user's profile, removed with it.  For every user, a component a
# file, each its own key, beside one keyed by its folder's value under
# HKLM, and the Start-menu entry, keyed under HKCU as every entry in a
# Start menu is.  The entry opens a console in the program's folder, where
# the program has shown the sample maze and runs by name.  An id holds
# letters, digits, underscores and full stops.
mapfile -t files < <(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
[ ${#files[@]} -gt 0 ] || { echo "msi.sh: $tree holds no file" >&2 && exit 2; }
for file in "${files[@]}"; do
	[[ $file != */* ]] || { echo "msi.sh: $file: the tree must be flat" >&2 && exit 2; }
done
# The levels above the folder that holds the program's that an install
# may make and its removal take away, as many as labirynt.wxs's tree
# holds: a folder given deeper than that under folders that were not
# there leaves its topmost new ones at removal.
levels=(2 3 4)
# A component's code is the same in every version: an upgrade installs
# the new version over the old one's components and only then removes the
# old product (see RemoveExistingProducts below), so what both hold, the
# files and the PATH entry among them, stays in place instead of being
# taken out and written again.
guid() {
	uuid5 $upgrade_code "component $1"
}
shortcut() {
	echo "<Shortcut Id=\"$1\" Name=\"$name\" Directory=\"ProgramMenuFolder\"" \
		"Target=\"[System64Folder]cmd.exe\" Arguments=\"/k $name\" WorkingDirectory=\"$2\"" \
		"Icon=\"labirynt.ico\" Description=\"SHORTCUT\"/>"
}
{
	echo '<?xml version="1.0" encoding="utf-8"?>'
	echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
	echo '<DirectoryRef Id="USERFOLDER">'
	echo "<Component Id=\"UserFiles\" Guid=\"$(guid UserFiles)\" Win64=\"yes\">"
	echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"InstallDir\" Type=\"string\" Value=\"[USERFOLDER]\" KeyPath=\"yes\"/>"
	echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"ProductCode\" Type=\"string\" Value=\"[ProductCode]\"/>"
	echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"UpgradesInPlace\" Type=\"integer\" Value=\"1\"/>"
	for file in "${files[@]}"; do
		echo "<File Id=\"U.${file//[^A-Za-z0-9_.]/_}\" Name=\"$file\" Source=\"files/$file\"/>"
	done
	shortcut UserShortcut USERFOLDER
	echo '</Component>'
	echo '</DirectoryRef>'
	echo '<DirectoryRef Id="MACHINEFOLDER">'
	echo "<Component Id=\"MachineScope\" Guid=\"$(guid MachineScope)\" Win64=\"yes\">"
	echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\$name\" Name=\"InstallDir\" Type=\"string\" Value=\"[MACHINEFOLDER]\" KeyPath=\"yes\"/>"
	echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\$name\" Name=\"ProductCode\" Type=\"string\" Value=\"[ProductCode]\"/>"
	echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\$name\" Name=\"UpgradesInPlace\" Type=\"integer\" Value=\"1\"/>"
	echo '</Component>'
	for file in "${files[@]}"; do
		id=M.${file//[^A-Za-z0-9_.]/_}
		echo "<Component Id=\"$id\" Guid=\"$(guid "$id")\" Win64=\"yes\">"
		echo "<File Id=\"$id\" Name=\"$file\" Source=\"files/$file\" KeyPath=\"yes\"/>"
		echo '</Component>'
	done
	echo '</DirectoryRef>'
	# The folder that the install made for the program's folder, if it
	# made one, for each scope: its component, kept by its value under
	# HKCU or HKLM, takes it away, empty, with the program.
	echo '<DirectoryRef Id="UserPrograms">'
	echo "<Component Id=\"UserParent\" Guid=\"$(guid UserParent)\" Win64=\"yes\">"
	echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"MadeFolder\" Type=\"string\" Value=\"[UserPrograms]\" KeyPath=\"yes\"/>"
	echo '</Component>'
	echo '</DirectoryRef>'
	echo '<DirectoryRef Id="MACHINEPARENT">'
	echo "<Component Id=\"MachineParent\" Guid=\"$(guid MachineParent)\" Win64=\"yes\">"
	echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\$name\" Name=\"MadeFolder\" Type=\"string\" Value=\"[MACHINEPARENT]\" KeyPath=\"yes\"/>"
	echo '</Component>'
	echo '</DirectoryRef>'
	# The levels above it, each its own component, kept by a value of
	# its own: the install makes only the levels that were not there.
	for level in "${levels[@]}"; do
		echo "<DirectoryRef Id=\"USERPARENT$level\">"
		echo "<Component Id=\"UserParent$level\" Guid=\"$(guid "UserParent$level")\" Win64=\"yes\">"
		echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"MadeFolder$level\" Type=\"string\" Value=\"[USERPARENT$level]\" KeyPath=\"yes\"/>"
		echo '</Component>'
		echo '</DirectoryRef>'
		echo "<DirectoryRef Id=\"MACHINEPARENT$level\">"
		echo "<Component Id=\"MachineParent$level\" Guid=\"$(guid "MachineParent$level")\" Win64=\"yes\">"
		echo "<RegistryValue Root=\"HKLM\" Key=\"Software\\$name\" Name=\"MadeFolder$level\" Type=\"string\" Value=\"[MACHINEPARENT$level]\" KeyPath=\"yes\"/>"
		echo '</Component>'
		echo '</DirectoryRef>'
	done
	echo '<DirectoryRef Id="ProgramMenuFolder">'
	echo "<Component Id=\"MachineShortcut\" Guid=\"$(guid MachineShortcut)\" Win64=\"yes\">"
	echo "<RegistryValue Root=\"HKCU\" Key=\"Software\\$name\" Name=\"Shortcut\" Type=\"string\" Value=\"[MACHINEFOLDER]\" KeyPath=\"yes\"/>"
	shortcut MachineShortcut MACHINEFOLDER
	echo '</Component>'
	echo '</DirectoryRef>'
	echo '<ComponentGroup Id="Files">'
	echo '<ComponentRef Id="UserFiles"/><ComponentRef Id="MachineScope"/><ComponentRef Id="MachineShortcut"/>'
	echo '<ComponentRef Id="UserParent"/><ComponentRef Id="MachineParent"/>'
	for level in "${levels[@]}"; do
		echo "<ComponentRef Id=\"UserParent$level\"/><ComponentRef Id=\"MachineParent$level\"/>"
	done
	for file in "${files[@]}"; do
		echo "<ComponentRef Id=\"M.${file//[^A-Za-z0-9_.]/_}\"/>"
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

# What Windows shows of the package, in Polish, the home platform's
# language: each key of labirynt.wxs and its text.  The publisher is the
# holder of the copyright, as the exe's Polish properties name it.
publisher='autorzy programu labirynt'
comments="Wyświetla labirynt 10 × 10 z pliku labirynt.txt jako tabelę z numerami wierszy i kolumn."
texts=(
	MANUFACTURER "$publisher"
	COMMENTS "$comments"
	SHORTCUT 'Otwiera wiersz polecenia w folderze programu labirynt i wyświetla przykładowy labirynt'
	DOWNGRADE 'Zainstalowana jest już nowsza wersja programu labirynt. Aby zainstalować tę wersję, najpierw usuń tamtą w oknie „Ustawienia > Aplikacje”.'
	USER_COPY_FIRST 'Program labirynt jest już zainstalowany tylko na twoim koncie, w folderze [USERCOPY]. Zanim zainstalujesz go dla wszystkich użytkowników, usuń tamtą kopię w oknie „Ustawienia > Aplikacje”.'
	MACHINE_COPY_FIRST 'Program labirynt jest już zainstalowany dla wszystkich użytkowników tego komputera (folder [MACHINECOPY]), więc możesz go od razu używać. Nowszą wersję może zainstalować tylko administrator.'
	EARLIER_FIRST 'Zainstalowana jest wcześniejsza wersja programu labirynt (folder [USERCOPY][MACHINECOPY]), której ten instalator nie może zastąpić. Najpierw usuń ją w oknie „Ustawienia > Aplikacje” (kopię dla wszystkich użytkowników usuwa administrator), a potem uruchom instalator ponownie.'
	FOLDER_NOT_USED 'Instalator nie odczytał z polecenia folderu, w którym ma zainstalować program, więc niczego nie zainstalował. Podaj folder jako INSTALLDIR= i usuń z polecenia MSIINSTALLPERUSER=.'
)

# -f: a clock that stands still; faketime alone starts it there and lets it
# run, and a run that crosses a second writes another time.
clock=(faketime -f "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')")
(cd "$work" && "${clock[@]}" wixl --arch x64 -o labirynt.msi \
	-D Name="$name" -D Version="$version" -D ProductVersion="$product_version" \
	-D Icon=labirynt.ico \
	-D UpgradeCode="$upgrade_code" -D ProductCode="$product_code" \
	-D PackageCode="$package_code" \
	"$source/packaging/labirynt.wxs" files.wxs)

# What wixl 0.101 cannot write:
# - the code page, 1250 (Central European), before any text beyond
#   ASCII: msibuild stores each text given afterwards in it;
# - PATH: the installer's own Environment table appends ([~];) the folder
#   to the user's PATH (=-PATH) or the system's (=-*PATH), and on removal
#   takes out that part and nothing else (the - of =-);
# - which scope each component belongs to: a component condition (and
#   for the folder that an install made to hold the program's folder, a
#   condition that keeps it to an install that made it);
# - the folder searches that tell whether that folder was there before;
# - the emptied ALLUSERS of a removal or repair of a copy for the user,
#   and the error that stops an install whose folder given was not used;
# - an upgrade that removes the earlier version after installing over it
#   (InstallExecute, then RemoveExistingProducts);
# - the program's folder in the user's profile, removed with it, and
#   Programs above it where the install made it (RemoveFile, for roaming
#   profiles; a Programs folder that was there stays);
# - the properties that the search and the command line set, passed on
#   to an install for every user;
# - same-version upgrades, so that a release and a dev build of it, which
#   Windows sees as one version, never stay installed side by side: the
#   upgrade's upper bound becomes inclusive (513 = 512 + 1);
# - the Polish texts, in place of their keys;
# - the summary information, in Polish at the same code page, and the
#   package code, which wixl draws at random.
# A newer wixl (Debian 13's) writes the Environment table, empty, and
# its two actions itself: what is there already is not made again.
printf '\r\n\r\n1250\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
"${clock[@]}" msibuild "$work/labirynt.msi" -i "$work/_ForceCodepage.idt"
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
secure=
for level in "${levels[@]}"; do
	secure+=";USERMADE$level;MACHINEMADE$level;PARENTTHERE$level"
done
queries+=(
	"INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
		VALUES ('UserPath', '=-PATH', '[~];[USERFOLDER]', 'UserFiles')"
	"INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
		VALUES ('SystemPath', '=-*PATH', '[~];[MACHINEFOLDER]', 'MachineScope')"
	"UPDATE \`Component\` SET \`Condition\` = 'NOT ALLUSERS' WHERE \`Directory_\` = 'USERFOLDER'"
	"UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS' WHERE \`Directory_\` = 'MACHINEFOLDER'"
	"UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS' WHERE \`Component\` = 'MachineShortcut'"
	"UPDATE \`Component\` SET \`Condition\` = 'NOT ALLUSERS AND (USERMADE OR (INSTALLDIR AND NOT PARENTTHERE) OR (NOT INSTALLDIR AND NOT USERCOPY AND NOT PROGRAMSTHERE))'
		WHERE \`Component\` = 'UserParent'"
	"UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS AND (MACHINEMADE OR (INSTALLDIR AND NOT PARENTTHERE))'
		WHERE \`Component\` = 'MachineParent'"
	"CREATE TABLE \`DrLocator\` (\`Signature_\` CHAR(72) NOT NULL, \`Parent\` CHAR(72),
		\`Path\` CHAR(255), \`Depth\` SHORT PRIMARY KEY \`Signature_\`, \`Parent\`, \`Path\`)"
	"INSERT INTO \`DrLocator\` (\`Signature_\`, \`Path\`, \`Depth\`)
		VALUES ('ParentThere', '[INSTALLDIR]\\..', 0)"
	"INSERT INTO \`DrLocator\` (\`Signature_\`, \`Path\`, \`Depth\`)
		VALUES ('ProgramsThere', '[LocalAppDataFolder]Programs', 0)"
	"INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('PARENTTHERE', 'ParentThere')"
	"INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('PROGRAMSTHERE', 'ProgramsThere')"
	"INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
		VALUES ('UserParent', 'UserParent', 'UserPrograms', 2)"
	"INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
		VALUES ('MachineParent', 'MachineParent', 'MACHINEPARENT', 2)"
	"INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
		VALUES ('UserFolder', 'UserFiles', 'USERFOLDER', 2)"
	"UPDATE \`Property\` SET \`Value\` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INSTALLDIR;USERCOPY;MACHINECOPY;USERPRODUCT;MACHINEPRODUCT;USERMADE;MACHINEMADE;PARENTTHERE;PROGRAMSTHERE;USERINPLACE;MACHINEINPLACE$secure'
		WHERE \`Property\` = 'SecureCustomProperties'"
	"DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
	"INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
		VALUES ('{$upgrade_code}', '$product_version', 513, 'WIX_UPGRADE_DETECTED')"
	"UPDATE \`Property\` SET \`Value\` = '${texts[1]}' WHERE \`Value\` = 'MANUFACTURER'"
	"UPDATE \`Property\` SET \`Value\` = '${texts[3]}' WHERE \`Value\` = 'COMMENTS'"
	"UPDATE \`Shortcut\` SET \`Description\` = '${texts[5]}' WHERE \`Description\` = 'SHORTCUT'"
	"UPDATE \`CustomAction\` SET \`Target\` = '' WHERE \`Target\` = 'USERSCOPE'"
	"INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Target\`)
		VALUES ('FolderRefused', 19, '[REFUSAL]')"
	"INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`)
		VALUES ('FolderRefused', 'REFUSAL', 1004)"
	"INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('InstallExecute', 6500)"
	"UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 6550 WHERE \`Action\` = 'RemoveExistingProducts'"
)
# Each level above: the same as the first, one more folder up.  Whether
# it was there before decides, for an install into a folder given, since
# an install makes a level only where every level below it is new too.
# Its folder is set with the folder it is above (sequences 970 to 981, before
# 986 to 993 of labirynt.wxs), from the copy installed or from the folder
# given, and what the install made is written under HKCU or HKLM.
for level in "${levels[@]}"; do
	up=$(printf '\\..%.0s' $(seq "$level"))
	queries+=(
		"UPDATE \`Component\` SET \`Condition\` = 'NOT ALLUSERS AND (USERMADE$level OR (INSTALLDIR AND NOT PARENTTHERE$level))'
			WHERE \`Component\` = 'UserParent$level'"
		"UPDATE \`Component\` SET \`Condition\` = 'ALLUSERS AND (MACHINEMADE$level OR (INSTALLDIR AND NOT PARENTTHERE$level))'
			WHERE \`Component\` = 'MachineParent$level'"
		"INSERT INTO \`DrLocator\` (\`Signature_\`, \`Path\`, \`Depth\`)
			VALUES ('ParentThere$level', '[INSTALLDIR]$up', 0)"
		"INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('PARENTTHERE$level', 'ParentThere$level')"
		"INSERT INTO \`RegLocator\` (\`Signature_\`, \`Root\`, \`Key\`, \`Name\`, \`Type\`)
			VALUES ('UserMade$level', 1, 'Software\\$name', 'MadeFolder$level', 2)"
		"INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('USERMADE$level', 'UserMade$level')"
		"INSERT INTO \`RegLocator\` (\`Signature_\`, \`Root\`, \`Key\`, \`Name\`, \`Type\`)
			VALUES ('MachineMade$level', 2, 'Software\\$name', 'MadeFolder$level', 18)"
		"INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('MACHINEMADE$level', 'MachineMade$level')"
		"INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
			VALUES ('UserParent$level', 'UserParent$level', 'USERPARENT$level', 2)"
		"INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`DirProperty\`, \`InstallMode\`)
			VALUES ('MachineParent$level', 'MachineParent$level', 'MACHINEPARENT$level', 2)"
	)
	# Type 51: a property set to a formatted text.
	n=$((970 + (level - 2) * 4))
	for action in "UserParent${level}Kept:USERPARENT$level:[USERCOPY]..${up#\\..}:USERCOPY AND NOT INSTALLDIR:$n" \
		"MachineParent${level}Kept:MACHINEPARENT$level:[MACHINECOPY]..${up#\\..}:MACHINECOPY AND NOT INSTALLDIR:$((n + 1))" \
		"UserParent${level}Given:USERPARENT$level:[INSTALLDIR]$up:INSTALLDIR AND NOT ALLUSERS:$((n + 2))" \
		"MachineParent${level}Given:MACHINEPARENT$level:[INSTALLDIR]$up:INSTALLDIR AND ALLUSERS:$((n + 3))"; do
		IFS=: read -r id property value condition sequence <<<"$action"
		queries+=("INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`)
			VALUES ('$id', 51, '$property', '$value')")
		for table in InstallExecuteSequence InstallUISequence; do
			queries+=("INSERT INTO \`$table\` (\`Action\`, \`Condition\`, \`Sequence\`)
				VALUES ('$id', '$condition', $sequence)")
		done
	done
done
queries+=("UPDATE \`LaunchCondition\` SET \`Description\` = '${texts[7]}'
	WHERE \`Description\` = '${texts[6]}'")
for ((i = 6; i < ${#texts[@]}; i += 2)); do
	queries+=("UPDATE \`CustomAction\` SET \`Target\` = '${texts[i + 1]}'
		WHERE \`Target\` = '${texts[i]}'")
done
for query in "${queries[@]}"; do
	"${clock[@]}" msibuild "$work/labirynt.msi" -q "$query" >"$work/log" 2>&1 ||
		{ cat "$work/log" >&2 && echo "msi.sh: msibuild failed: $query" >&2 && exit 1; }
done
# No key may be left: each one is a text that a user would meet in English
# capitals.
for ((i = 0; i < ${#texts[@]}; i += 2)); do
	! (cd "$work" && msidump -t -d . labirynt.msi >/dev/null && rm _SummaryInformation.idt && grep -lw "${texts[i]}" ./*.idt) ||
		{ echo "msi.sh: ${texts[i]} is still in the installer" >&2 && exit 1; }
done

# The summary information, imported as a table of its own: its texts are
# stored as given, so they are given at its code page.  Word Count 10:
# compressed (2), and no administrator rights needed (8), which a per-user
# install needs none of; the install for every user runs from an
# administrator's console.
{
	printf 'PropertyId\tValue\r\ni2\tl255\r\n_SummaryInformation\tPropertyId\r\n'
	printf '1\t1250\r\n'
	printf '2\tInstalator\r\n'
	printf '3\t%s %s\r\n' "$name" "$version"
	printf '4\t%s\r\n' "$publisher"
	printf '5\tInstalator, %s\r\n' "$name"
	printf '6\t%s\r\n' "$comments"
	printf '7\tx64;1045\r\n'
	printf '9\t{%s}\r\n' "$package_code"
	printf '15\t10\r\n'
} | iconv -f UTF-8 -t CP1250 >"$work/_SummaryInformation.idt"
"${clock[@]}" msibuild "$work/labirynt.msi" -i "$work/_SummaryInformation.idt"
mv "$work/labirynt.msi" "$out"
