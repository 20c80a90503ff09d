#!/bin/bash
# The release's installer, run as Windows users and schools run it, under
# Wine, in a Wine prefix of this test's own:
#   user       installed for the user alone, silently; a new console in
#              another folder runs labirynt by name; Settings' uninstall
#              command removes the program and its PATH entry alone
#   all_users  the same for every user (ALLUSERS=1), as a school deploys it
#   upgrade    an earlier version, built here, then the release: one copy
#   downgrade  the release, then an earlier version: refused
#
# usage: msi.sh CASE PACKAGES SOURCE EXPECTED VERSION PUBLISHER CMAKE WINE WINEBOOT WINESERVER
#   PACKAGES   the release's folder, with the .msi and the zip
#   SOURCE     the source folder, whose packaging/msi.sh builds the earlier version
#   EXPECTED   the listing of the sample maze, LF line ends
#   VERSION    the release's version; PUBLISHER as Settings > Apps shows it
#   CMAKE      unpacks the zip
set -u
case=$1 packages=$2 source=$3 expected=$4 version=$5 publisher=$6 cmake=$7
wine=$8 wineboot=$9 wineserver=${10}

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-msi.XXXXXX") || exit 1
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT

msi=$(cd "$packages" && printf '%s\n' * | grep '\.msi$')
zip=$(cd "$packages" && printf '%s\n' * | grep '\.zip$')
[ "$(wc -w <<<"$msi $zip")" -eq 2 ] || fail "expected one .msi and one .zip in $packages"
{ mkdir "$work/zip" && (cd "$work/zip" && "$cmake" -E tar xf "$packages/$zip"); } || fail "cannot unpack $zip"

# The product version Windows shows: X.Y.Z, and X.Y.Z.1 for a dev build.
shown=${version%+dev}
[ "$shown" = "$version" ] || shown+=.1

echo "prefix: $WINEPREFIX"
"$wineboot" --init >/dev/null 2>&1
"$wineserver" -w
[ -f "$WINEPREFIX/system.reg" ] || fail "wineboot made no prefix"
# One wineserver for the whole test, instead of one for each program.
"$wineserver" -p || fail "cannot start the wineserver"

# A program of Wine's, or Windows'.  Each one started from here is a new
# process that takes its environment from the registry, as a new console
# does on Windows.
win() {
	"$wine" "$@" </dev/null 2>/dev/null
}
# msiexec's exit status; Wine passes on its lowest 8 bits alone.
msiexec() {
	win msiexec "$@" /qn >/dev/null
	status=$?
	echo "msiexec $*: exit status $status"
}
user_env='HKCU\Environment'
system_env='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
path_of() {
	win reg query "$1" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
# The entries of a PATH, one a line.  Wine's installer leaves the
# separator of the entry it takes out, an empty entry, which is no entry.
entries() {
	tr ';' '\n' <<<"$1" | grep -v '^$'
}
same_entries() {
	[ "$(entries "$2")" = "$(entries "$3")" ] || fail "$1: PATH was '$2', is '$3'"
}
# A Windows path as the tests reach it.
unix_path() {
	win winepath -u "$1" | tr -d '\r'
}

# Sentinels in both PATHs: nothing but the program's own entry may change.
win reg add "$user_env" /v PATH /t REG_EXPAND_SZ /d 'C:\sentinel\user;%USERPROFILE%\keep' /f >/dev/null ||
	fail "cannot set the user's PATH"
system_path=$(path_of "$system_env")
win reg add "$system_env" /v PATH /t REG_EXPAND_SZ /d "$system_path;C:\\sentinel\\system" /f \
	>/dev/null || fail "cannot set the system's PATH"
user_before=$(path_of "$user_env") system_before=$(path_of "$system_env")
echo "user's PATH: $user_before"
echo "system's PATH: $system_before"

cp "$packages/$msi" "$WINEPREFIX/drive_c/labirynt.msi"
product_code=$(msiinfo export "$packages/$msi" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')
[ -n "$product_code" ] || fail "no ProductCode in $msi"

# Settings > Apps lists what the installer registered: Wine keeps every
# product's entry under HKLM, Windows a user's under HKCU.
apps() {
	local root
	for root in HKLM HKCU; do
		win reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
	done | tr -d '\r'
}
# Fails unless exactly one labirynt is listed, as version $1, with its
# publisher and icon.
listed_once() {
	local list count
	list=$(apps)
	count=$(grep -c '^ *DisplayName *REG_SZ *labirynt$' <<<"$list")
	[ "$count" -eq 1 ] || fail "Settings > Apps lists $count copies of labirynt"$'\n'"$list"
	# labirynt's own key, from its name to the next.
	list=$(awk '/^HKEY/ { if (key ~ /\n *DisplayName +REG_SZ +labirynt\n/) print key; key = "" }
		{ key = key $0 "\n" } END { if (key ~ /\n *DisplayName +REG_SZ +labirynt\n/) print key }' <<<"$list")
	grep -q "^ *DisplayVersion *REG_SZ *$1\$" <<<"$list" || fail "not listed as version $1"
	grep -qF "Publisher    REG_SZ    $publisher" <<<"$list" || fail "not listed as by $publisher"
	echo "listed once: labirynt $1, by $publisher"
}
# The product's icon, as the installer registered it.
icon_registered() {
	local icon
	icon=$(for key in 'HKCU\Software\Microsoft\Installer\Products' \
		'HKLM\Software\Classes\Installer\Products'; do
		win reg query "$key" /s 2>/dev/null
	done | tr -d '\r' | sed -n 's/^ *ProductIcon *REG_SZ *//p' | head -n 1)
	[ -n "$icon" ] || fail "no product icon registered"
	cmp "$(unix_path "$icon")" "$source/packaging/labirynt.ico" || fail "the icon is not labirynt.ico"
	echo "icon: $icon"
}

# Installed into $1 (a Windows folder), on the PATH $2 (user or system)
# and on no other: the folder holds what the zip holds.
installed_in() {
	local folder=$1 which=$2 dir user system
	dir=$(unix_path "$folder")
	diff -r "$work/zip" "$dir" || fail "$folder does not hold what the zip holds"
	user=$(path_of "$user_env") system=$(path_of "$system_env")
	case $which in
	user)
		same_entries "the user's" "$user_before;$folder" "$user"
		same_entries "the system's" "$system_before" "$system"
		;;
	system)
		same_entries "the user's" "$user_before" "$user"
		same_entries "the system's" "$system_before;$folder" "$system"
		;;
	esac
	echo "on the $which's PATH: $folder"
}

# A new console in another folder runs labirynt by name on that folder's
# maze.
runs_by_name() {
	mkdir -p "$WINEPREFIX/drive_c/maze"
	cp "$work/zip/labirynt.txt" "$WINEPREFIX/drive_c/maze/"
	(cd "$WINEPREFIX/drive_c/maze" && win cmd /c labirynt >"$work/out") ||
		fail "labirynt did not run by name"
	sed 's/$/\r/' "$expected" | cmp - "$work/out" || fail "the listing differs"
	echo "labirynt, run by name in C:\\maze, shows the sample maze"
}

# Removed as Settings > Apps removes it: nothing of it is left, the PATHs
# are as they were.
removed_from() {
	local folder=$1
	msiexec /x "$product_code"
	[ "$status" -eq 0 ] || fail "removal failed"
	[ ! -e "$(unix_path "$folder")" ] || fail "$folder is still there"
	same_entries "the user's" "$user_before" "$(path_of "$user_env")"
	same_entries "the system's" "$system_before" "$(path_of "$system_env")"
	! apps | grep -q '^ *DisplayName *REG_SZ *labirynt$' || fail "still listed in Settings > Apps"
	echo "removed: $folder, its PATH entry, its listing; every other entry kept"
}

# An earlier version of the same program, as packaging/msi.sh builds it.
earlier() {
	local x y z
	IFS=. read -r x y z <<<"${version%+dev}"
	if [ "$z" -gt 0 ]; then
		z=$((z - 1))
	elif [ "$y" -gt 0 ]; then
		y=$((y - 1))
	else
		x=$((x - 1))
	fi
	earlier_version=$x.$y.$z
	SOURCE_DATE_EPOCH=0 bash "$source/packaging/msi.sh" "$source" "$work/zip" "$earlier_version" \
		"$WINEPREFIX/drive_c/earlier.msi" || fail "cannot build version $earlier_version"
}

local_app_data=$(win cmd /c echo %LOCALAPPDATA% | tr -d '\r')
program_files=$(win cmd /c echo %ProgramFiles% | tr -d '\r')
for_user="$local_app_data\\Programs\\labirynt\\"
for_all="$program_files\\labirynt\\"

case $case in
user)
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the install for the user failed"
	installed_in "$for_user" user
	runs_by_name
	listed_once "$shown"
	icon_registered
	removed_from "$for_user"
	;;
all_users)
	msiexec /i 'C:\labirynt.msi' ALLUSERS=1
	[ "$status" -eq 0 ] || fail "the install for all users failed"
	installed_in "$for_all" system
	runs_by_name
	listed_once "$shown"
	icon_registered
	removed_from "$for_all"
	;;
upgrade)
	earlier
	msiexec /i 'C:\earlier.msi'
	[ "$status" -eq 0 ] || fail "version $earlier_version did not install"
	listed_once "$earlier_version"
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the upgrade failed"
	listed_once "$shown"
	# Not run by name here: Wine's installer leaves the separator of the
	# entry it took out, and Wine's cmd, unlike Windows', stops searching
	# the PATH at that empty entry.
	installed_in "$for_user" user
	removed_from "$for_user"
	;;
downgrade)
	earlier
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the release did not install"
	msiexec /i 'C:\earlier.msi'
	# 1603, a fatal error; under Wine its lowest byte, 67.
	[ "$status" -eq 1603 ] || [ "$status" -eq 67 ] ||
		fail "version $earlier_version over $version: exit status $status, not 1603"
	msiinfo export "$WINEPREFIX/drive_c/earlier.msi" LaunchCondition |
		grep -q 'A later version of labirynt is already installed' ||
		fail "the refusal has no message"
	listed_once "$shown"
	installed_in "$for_user" user
	runs_by_name
	echo "version $earlier_version over $version: refused"
	;;
*) fail "unknown case $case" ;;
esac
