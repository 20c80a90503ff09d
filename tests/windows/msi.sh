#!/bin/bash
# The release's installer, run as Windows users and schools run it, under
# Wine in Polish (code page 1250), in a Wine prefix of this test's own:
#   user       installed for the user alone, silently; a new console in
#              another folder runs labirynt by name; the Start-menu entry
#              shows the sample maze; Settings > Apps lists it once, in
#              Polish, with its icon and folder; Settings' uninstall
#              command removes the program and its PATH entry alone
#   all_users  the same for every user (ALLUSERS=1), as a school deploys
#              it with the English guide's command, into the folder that
#              it gives as INSTALLDIR, and removed with the guide's command
#              for the teacher, which names no version: the folder goes
#              too, and the one that the install made to hold it
#   upgrade    an earlier version, built here, then the release: one copy
#   upgrade_all_users  the same for every user, the earlier version
#              installed with the Polish guide's command: the release without
#              ALLUSERS=1 stops, naming the copy for every user; with it,
#              it replaces that copy in its folder
#   mixed      an earlier version for the user, then the release for every
#              user: stops (1603), naming the user's copy, in the log too;
#              then an earlier version whose components' codes change with
#              each version, as earlier builds' did, and the release over
#              it: stops, asking for it to be removed first
#   downgrade  the release, then an earlier version: refused, the
#              refusal in the log
#   removal    each way of removing a copy, in each scope, with ALLUSERS=1
#              on the command line and without, one after another in one
#              prefix, each row's end the next one's start: Settings'
#              uninstall command, /x with the package, /x with the product
#              code, the guide's command for the teacher; each removes
#              everything the install made, or (the teacher's, for a
#              pupil's copy) changes nothing; and the guide's repair, which
#              brings back a deleted labirynt.exe in either scope; then
#              folders given two and three levels under new folders: each
#              level made goes, one there before or holding a file stays
#   path       PATHs that end in ";" and PATHs that do not, in each scope,
#              the teacher's with a folder of its own kept over an upgrade:
#              install, upgrade, remove, install again; the folder is on
#              PATH once, and no more than one empty entry is added
#
# usage: msi.sh CASE PACKAGES SOURCE EXPECTED VERSION PUBLISHER CMAKE WINE PREFIX WINESERVER
#   PACKAGES   the release's folder, with the .msi and the zip
#   SOURCE     the source folder, whose packaging/msi.sh builds the earlier version
#   EXPECTED   the listing of the sample maze, LF line ends
#   VERSION    the release's version; PUBLISHER as Settings > Apps shows it
#   CMAKE      unpacks the zip
#   PREFIX     a new Wine prefix made in Polish, which the case copies
#              and leaves as it is
set -u
case=$1 packages=$2 source=$3 expected=$4 version=$5 publisher=$6 cmake=$7
wine=$8 template=$9 wineserver=${10}

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-msi.XXXXXX") || exit 1
# Wine's errors alone, kept in a file (see win) and shown if the case
# fails.
export WINEPREFIX=$work/prefix WINEDEBUG=-all,err+all WINEDLLOVERRIDES=mscoree,mshtml=
# A Polish Windows: Wine takes its language and code page (1250) from the
# locale's name, whether or not the system has that locale.
polish=(env LC_ALL=pl_PL.UTF-8)
trap 'status=$?
	[ "$status" -eq 0 ] || [ ! -s "$work/said" ] || { echo "what Wine said last:"; cat "$work/said"; } >&2
	"$wineserver" -k 2>/dev/null; rm -rf "$work"; exit "$status"' EXIT

msi=$(cd "$packages" && printf '%s\n' * | grep '\.msi$')
zip=$(cd "$packages" && printf '%s\n' * | grep '\.zip$')
[ "$(wc -w <<<"$msi $zip")" -eq 2 ] || fail "expected one .msi and one .zip in $packages"
{ mkdir "$work/zip" && (cd "$work/zip" && "$cmake" -E tar xf "$packages/$zip"); } || fail "cannot unpack $zip"

# The product version Windows shows: X.Y.Z, and X.Y.Z.1 for a dev build.
shown=${version%+dev}
[ "$shown" = "$version" ] || shown+=.1

echo "prefix: $WINEPREFIX"
# A copy of a new prefix is one: wineboot makes the same files each time,
# and takes seconds to, most of them waiting for its wineserver to end.
[ -f "$template/system.reg" ] || fail "$template is no Wine prefix"
cp -a "$template" "$WINEPREFIX" || fail "cannot copy the Wine prefix $template"
# One wineserver for the whole test, instead of one for each program.
"$wineserver" -p || fail "cannot start the wineserver"

# A program of Wine's, or Windows'.  Each one started from here is a new
# process that takes its environment from the registry, as a new console
# does on Windows.  What Wine says of it is kept until the next one.
win() {
	"${polish[@]}" "$wine" "$@" </dev/null 2>"$work/said"
}
# msiexec's exit status, 1603 for a fatal error; Wine passes on its
# lowest 8 bits alone (67).  Its log, C:\msiexec.log, in the code page.
msiexec() {
	win msiexec "$@" /qn /l*v 'C:\msiexec.log' >/dev/null
	status=$?
	[ "$status" -ne 67 ] || status=1603
	echo "msiexec $*: exit status $status"
}
user_env='HKCU\Environment'
system_env='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
# The tests keep both PATHs from ever being empty: no value is a failed
# read.
path_of() {
	local value
	value=$(win reg query "$1" /v PATH | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p')
	[ -n "$value" ] && printf '%s\n' "$value"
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
system_path=$(path_of "$system_env") || fail "cannot read the system's PATH"
win reg add "$system_env" /v PATH /t REG_EXPAND_SZ /d "$system_path;C:\\sentinel\\system" /f \
	>/dev/null || fail "cannot set the system's PATH"
user_before=$(path_of "$user_env") || fail "cannot read the user's PATH"
system_before=$(path_of "$system_env") || fail "cannot read the system's PATH"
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
# Settings > Apps' line about the program, in Polish, and the folder $1,
# as Wine's installer read them from the package and wrote them to the
# registry: exported as Windows writes a .reg file, in UTF-16, so that no
# console's code page stands between.  Polish letters that the package
# held in any code page but its own would come out as other letters.
listed_in_polish() {
	local key entry
	key=$(apps | grep -a -m 1 -B 30 '^ *DisplayName *REG_SZ *labirynt$' | grep '^HKEY' | tail -n 1)
	[ -n "$key" ] || fail "no key of labirynt in Settings > Apps"
	win reg export "$key" 'C:\apps.reg' /y >/dev/null || fail "cannot export $key"
	entry=$(iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/apps.reg" | tr -d '\r')
	grep -qxF '"Comments"="'"$comments"'"' <<<"$entry" || fail "the comments are not: $comments"$'\n'"$entry"
	grep -qxF '"InstallLocation"="'"${1//\\/\\\\}"'"' <<<"$entry" ||
		fail "the folder is not $1"$'\n'"$entry"
	echo "Settings > Apps, in Polish: $comments; folder $1"
}
comments=$(msiinfo export "$packages/$msi" Property | tr -d '\r' | sed -n 's/^ARPCOMMENTS\t//p')
[ -n "$comments" ] || fail "no ARPCOMMENTS in $msi"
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

# The Start-menu entry $1, started as Windows starts it (start /wait runs
# the .lnk, not the table's command): it must run cmd.exe /k labirynt in
# the program's folder $2, and that must show the sample maze.  Started
# from here, its console is one of its own, which headless Wine shows
# nowhere; so Wine's trace of the processes tells what it ran and where,
# and that command runs again here, its output read.  cmd /k keeps a
# console open for the next command, which would hold the test for ever:
# here its input is empty, so cmd ends after the program, as a console
# closed by hand does; timeout stops a run that hangs all the same.
start_menu_entry() {
	local lnk=$1 folder=$2 trace command cwd
	[ -f "$(unix_path "$lnk")" ] || fail "no Start-menu entry $lnk"
	trace=$(WINEDEBUG=+process timeout 120 "${polish[@]}" "$wine" start /wait "$lnk" 2>&1 </dev/null |
		tr -d '\r') || fail "start /wait $lnk failed"
	command=$(sed -n 's/.*CreateProcessInternalW app (null) cmdline L"\(.*cmd\.exe.*\)"$/\1/p' <<<"$trace" |
		sed 's/\\\\/\\/g; s/\\"/"/g' | head -n 1)
	[ "$command" = '"C:\windows\system32\cmd.exe" /k labirynt' ] ||
		fail "the entry ran '$command', not cmd.exe /k labirynt"
	cwd=$(grep -o 'SetEnvironmentVariableW (L"=C:" L"[^"]*")' <<<"$trace" | tail -n 1 |
		sed 's/.* L"\([^"]*\)")$/\1/; s/\\\\/\\/g')
	[ "$cwd\\" = "$folder" ] || fail "the entry's console opened in $cwd, not $folder"
	grep -qiF "image L\"${folder//\\/\\\\}labirynt.exe\"" <<<"$trace" ||
		fail "the entry's console did not run ${folder}labirynt.exe"
	(cd "$(unix_path "$folder")" && timeout 120 "${polish[@]}" "$wine" cmd /k labirynt </dev/null 2>/dev/null |
		tr -d '\r' | sed -n '/^$/q; p' >"$work/entry") || fail "cmd /k labirynt failed"
	sed -n '/^$/q; p' "$expected" | cmp - "$work/entry" || fail "the Start-menu entry does not show the sample maze"
	echo "Start menu: $lnk opens a console in $folder showing the sample maze"
}

# Stopped: exit status 1603, nothing installed or changed, and the log and
# the package both hold the message $1, with the folder of the copy in
# the way, $2, in it.
refused() {
	local message log
	[ "$status" -eq 1603 ] || fail "exit status $status, not 1603"
	message=$(msiinfo export "$packages/$msi" CustomAction | tr -d '\r' |
		sed -n "s/^$1\t[0-9]*\tREFUSAL\t\(.*\)\t\$/\1/p")
	[ -n "$message" ] || fail "no message $1 in $msi"
	message=${message//\[USERCOPY\]\[MACHINECOPY\]/$2}
	message=${message//\[USERCOPY\]/$2}
	message=${message//\[MACHINECOPY\]/$2}
	log=$(iconv -f CP1250 -t UTF-8 "$WINEPREFIX/drive_c/msiexec.log") || fail "the log is not in code page 1250"
	grep -qF "REFUSAL = $message" <<<"$log" || fail "the log does not say: $message"
	echo "stopped: $message"
}

# An earlier version of the same program, as packaging/msi.sh builds it.
earlier() {
	local x y z
	[ -z "${earlier_version:-}" ] || return 0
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
		"$earlier_version" "$WINEPREFIX/drive_c/earlier.msi" || fail "cannot build version $earlier_version"
}

local_app_data=$(win cmd /c echo %LOCALAPPDATA% | tr -d '\r')
app_data=$(win cmd /c echo %APPDATA% | tr -d '\r')
program_data=$(win cmd /c echo %ProgramData% | tr -d '\r')
program_files=$(win cmd /c echo %ProgramFiles% | tr -d '\r')
for_user="$local_app_data\\Programs\\labirynt\\"
for_all="$program_files\\labirynt\\"
user_entry=$app_data'\Microsoft\Windows\Start Menu\Programs\labirynt.lnk'
all_entry=$program_data'\Microsoft\Windows\Start Menu\Programs\labirynt.lnk'
# A folder of the teacher's choosing.  (No space in it: Wine 10's msiexec
# refuses a property's value with a space however it is quoted, exit 1639,
# where Windows takes INSTALLDIR="C:\a b" as the guide writes it.  No
# Polish letter: Wine reads its command line in the system's locale, which
# the test cannot count on being Polish.)  It is given without the closing
# backslash, as the guide gives it; Windows Installer adds it.
chosen="C:\\Programy\\labirynt\\"

# The guides' commands for the teacher and for a repair, each guide's own
# example folder on C:, kept here in step with the guides by hand, and run
# as the guides show them: from a batch file in the folder the installer
# was downloaded to, under its release name, the version in place of
# VERSION (WERSJA), the line that prints the result after them.
guide_install_en='start /wait msiexec /i labirynt-VERSION-win64.msi ALLUSERS=1 INSTALLDIR="C:\Tools\labirynt" /qn'
guide_install_pl='start /wait msiexec /i labirynt-WERSJA-win64.msi ALLUSERS=1 INSTALLDIR="C:\Programy\labirynt" /qn'
guide_repair='start /wait msiexec /i labirynt-VERSION-win64.msi REINSTALL=ALL REINSTALLMODE=amus /qn'
downloads=$(unix_path "$(win cmd /c echo %USERPROFILE% | tr -d '\r')\\Downloads")
{ mkdir -p "$downloads" && cp "$packages/$msi" "$downloads/"; } || fail "cannot put $msi into the downloads"
guide_runs() {
	local command=$1 release=$2
	command=${command//VERSION/$release} command=${command//WERSJA/$release}
	printf '@cd /d "%%USERPROFILE%%\\Downloads"\r\n@%s\r\n@echo result %%errorlevel%%\r\n' "$command" \
		>"$WINEPREFIX/drive_c/guide.cmd"
	status=$(win cmd /c 'C:\guide.cmd' | tr -d '\r' | sed -n 's/^result //p')
	echo "the guide's $command: $status"
}

# The guides' removal for the teacher, whatever version is installed (it
# reads the product code that the install wrote beside its folder), as
# the guides give it for a batch file, where the variable of for is
# written %%p, and the line that shows its result.  (Typed into a console
# read from here, the programs it starts would read the lines after it as
# their input.)  The guides are not read: this is their command, kept in
# step with them by hand.
teacher_command='for /f "tokens=3" %%p in ('"'"'reg query HKLM\Software\labirynt /v ProductCode'"'"') do start /wait msiexec /x %%p /qn'
teacher_result() {
	printf '@%s\r\n@echo result %%errorlevel%%\r\n' "$teacher_command" >"$WINEPREFIX/drive_c/teacher.cmd"
	status=$(win cmd /c 'C:\teacher.cmd' | tr -d '\r' | sed -n 's/^result //p')
	echo "the teacher's removal: $teacher_command: $status"
}
teacher_removes() {
	teacher_result
	[ "$status" = 0 ] || fail "the teacher's removal printed '$status', not 0"
	nothing_left "$1" "the teacher's removal"
}

# Nothing of a copy in $1 is left after the way of removing it $2: its
# folder, its PATH entry, its keys under HKCU and HKLM, its listing in
# Settings, its Start-menu entries.
# Every folder above the program's goes too, up to the first one that
# was there before (in $parents_there, or a drive), which stays.
parents_there=$program_files$'\n'$local_app_data
nothing_left() {
	local folder=$1 way=$2 key lnk parent
	[ ! -e "$(unix_path "$folder")" ] || fail "$way: $folder is still there"
	parent=${folder%\\}
	while parent=${parent%\\*} && [[ $parent == *\\* ]]; do
		if grep -qxiF "$parent" <<<"$parents_there"; then
			[ -d "$(unix_path "$parent")" ] || fail "$way: $parent, which was there before, is gone"
			break
		fi
		[ ! -e "$(unix_path "$parent")" ] || fail "$way: $parent, which the install made, is still there"
	done
	same_entries "$way: the user's" "$user_before" "$(path_of "$user_env")"
	same_entries "$way: the system's" "$system_before" "$(path_of "$system_env")"
	for key in 'HKCU\Software\labirynt' 'HKLM\Software\labirynt'; do
		! win reg query "$key" >/dev/null || fail "$way: $key is still there"
	done
	! apps | grep -q '^ *DisplayName *REG_SZ *labirynt$' || fail "$way: still listed in Settings > Apps"
	for lnk in "$user_entry" "$all_entry"; do
		[ ! -e "$(unix_path "$lnk")" ] || fail "$way: $lnk is still there"
	done
	echo "$way: removed $folder, its PATH entry, its keys, its listing, its Start-menu entry"
}
# The guides' repair, run by the copy's owner, with the scope given or
# not ($1): labirynt.exe, deleted, is back.
repaired() {
	local exe
	exe=$(unix_path "$folder")/labirynt.exe
	rm -f "$exe"
	guide_runs "${guide_repair% /qn}${1:+ $1} /qn" "$version"
	[ "$status" = 0 ] || fail "the repair failed"
	cmp "$exe" "$work/zip/labirynt.exe" || fail "the repair did not bring back labirynt.exe"
	echo "repaired: labirynt.exe is back in $folder"
}
# The last lines of the installer's log, for a failure that needs them.
log_end() {
	iconv -f CP1250 -t UTF-8 "$WINEPREFIX/drive_c/msiexec.log" 2>/dev/null | tr -d '\r' | tail -n 40
}
# The empty entries of a PATH.
empty_entries() {
	tr ';' '\n' <<<"$1" | grep -c '^$'
}

case $case in
removal)
	[ ! -e "$(unix_path "$local_app_data\\Programs")" ] || fail "a new prefix has $local_app_data\\Programs already"
	# Settings' command, as the product registered it.
	uninstall=
	installed=false
	for scope in user machine; do
		if [ $scope = user ]; then
			folder=$for_user install=()
		else
			folder=$for_all install=(ALLUSERS=1)
		fi
		for way in teacher settings package code; do
			for given in '' ALLUSERS=1; do
				row="$scope, $way${given:+, $given}"
				if ! $installed; then
					msiexec /i 'C:\labirynt.msi' "${install[@]}"
					[ "$status" -eq 0 ] || fail "$row: the install failed"
					installed_in "$folder" "${scope/machine/system}"
					installed=true
				fi
				# Each scope's repair, with and without ALLUSERS=1.
				[ $way != settings ] || repaired ${given:+"$given"}
				case $way in
				settings)
					uninstall=$(apps | sed -n 's/^ *UninstallString *REG_[A-Z_]* *//p' | head -n 1)
					[[ $uninstall =~ ^MsiExec\.exe\ /X\{ ]] || fail "$row: Settings' command is '$uninstall'"
					# shellcheck disable=SC2086 # the command's words, as Windows splits them
					msiexec $uninstall ${given:+"$given"}
					;;
				package) msiexec /x 'C:\labirynt.msi' ${given:+"$given"} ;;
				code) msiexec /x "$product_code" ${given:+"$given"} ;;
				teacher)
					# A batch file takes no ALLUSERS: the row runs once.
					[ -z "$given" ] || continue
					teacher_result
					;;
				esac
				if [ $scope = user ] && [ $way = teacher ]; then
					# A pupil's copy is not the teacher's to see.
					[ "$status" = 2 ] || fail "$row: the teacher's removal printed '$status', not 2"
					installed_in "$folder" user
					echo "$row: nothing installed for every user (2); the pupil's copy is untouched"
					continue
				fi
				[ "$status" = 0 ] || fail "$row: exit status $status; the log ends:"$'\n'"$(log_end)"
				nothing_left "$folder" "$row"
				installed=false
			done
		done
	done
	# Nothing left to remove: the teacher's command says so.
	teacher_result
	[ "$status" = 2 ] || fail "nothing installed: the teacher's removal printed '$status', not 2"

	# winget install --location C:\Narzedzia\winget, in each scope: the
	# command winget forms for an .msi from the manifest, its silent and
	# log switches, then the installer's switches of that scope, with
	# <INSTALLPATH> the folder given, run as winget runs it, a command
	# line of its own.
	if ! { mkdir "$work/winget" && cp "$packages/$msi" "$packages/SHA256SUMS" "$work/winget/" &&
		bash "$source/packaging/winget.sh" "$work/winget" "$version" "https://example.org/$msi" >/dev/null; }; then
		fail "winget.sh wrote no manifest"
	fi
	location='C:\Narzedzia\winget'
	# A folder of the teacher's, there before, empty.
	mkdir "$WINEPREFIX/drive_c/Narzedzia" || fail "cannot make C:\Narzedzia"
	parents_there+=$'\n''C:\Narzedzia'
	manifest=$(printf '%s\n' "$work"/winget/*.installer.yaml)
	for scope in user machine; do
		switches=$(awk -v scope="$scope" '/^  - / { on = 0 } /^    Scope: / { on = ($2 == scope) }
			on && /^      (Custom|InstallLocation): / { sub(/^ *[A-Za-z]+: /, ""); print }' "$manifest" |
			sed -e "s/^'\(.*\)'\$/\1/" -e "s/''/'/g" | sort | paste -sd ' ')
		[[ $switches == *'INSTALLDIR="<INSTALLPATH>"'* ]] || fail "winget's $scope installer: no INSTALLDIR in '$switches'"
		line='msiexec.exe /i C:\labirynt.msi /quiet /norestart /log "C:\winget.log" '${switches//<INSTALLPATH>/"$location"}
		printf '@%s\r\n@echo result %%errorlevel%%\r\n' "$line" >"$WINEPREFIX/drive_c/winget.cmd"
		status=$(win cmd /c 'C:\winget.cmd' | tr -d '\r' | sed -n 's/^result //p')
		echo "winget, $scope: $line: $status"
		[ "$status" = 0 ] || fail "winget's command for the $scope failed"
		installed_in "$location\\" "${scope/machine/system}"
		msiexec /x "$product_code"
		[ "$status" -eq 0 ] || fail "the removal of winget's $scope copy failed"
		nothing_left "$location\\" "winget's $scope copy"
	done

	# A folder given is used, whatever else the command line gives, or
	# the install stops.  Typed as Windows Installer's documentation types
	# MSIINSTALLPERUSER="" for every user, Wine 8's msiexec reads the next
	# property as its value, and INSTALLDIR is lost: the installer stops.
	# Wine 10 reads the line as Windows does, and the folder is used.
	printf '@%s\r\n@echo result %%errorlevel%%\r\n' \
		'msiexec /i C:\labirynt.msi /qn ALLUSERS=1 MSIINSTALLPERUSER="" INSTALLDIR=C:\Narzedzia\inny /l*v C:\msiexec.log' \
		>"$WINEPREFIX/drive_c/folder.cmd"
	status=$(win cmd /c 'C:\folder.cmd' | tr -d '\r' | sed -n 's/^result //p')
	[ "$status" != 67 ] || status=1603
	if [ "$status" = 0 ]; then
		installed_in "C:\\Narzedzia\\inny\\" system
		msiexec /x "$product_code"
		[ "$status" -eq 0 ] || fail "the removal of the copy in the chosen folder failed"
		nothing_left "C:\\Narzedzia\\inny\\" "MSIINSTALLPERUSER=\"\"'s copy"
	else
		refused PropertySwallowed ''
		for folder in "C:\\Narzedzia\\inny\\" "$for_all" "$for_user"; do
			[ ! -e "$(unix_path "$folder")" ] || fail "$folder was made all the same"
		done
		! apps | grep -q '^ *DisplayName *REG_SZ *labirynt$' || fail "listed in Settings > Apps all the same"
	fi
	# Folders given more than one level under folders that were not there,
	# in each scope: every level the install made goes at removal, and the
	# teacher's C:\Narzedzia, there before, stays.  In the last row a
	# pupil's file lies in a folder that the install made: that folder
	# stays, and the one above it, while the empty levels below go.
	for row in 'ALLUSERS=2 C:\Narzedzia\dwa\labirynt system -' \
		'ALLUSERS=1 C:\Szkola\Programy\labirynt system -' \
		'- C:\Szkola\Klasa\Programy\labirynt user -' \
		'- C:\Szkola\Klasa\Programy\labirynt user C:\Szkola\Klasa'; do
		read -r given location scope holding <<<"$row"
		[ "$given" != - ] || given=
		[ "$holding" != - ] || holding=
		msiexec /i 'C:\labirynt.msi' ${given:+"$given"} "INSTALLDIR=$location"
		[ "$status" -eq 0 ] || fail "the install into $location${given:+ with $given} failed"
		installed_in "$location\\" "$scope"
		if [ -n "$holding" ]; then
			echo 'notatki' >"$(unix_path "$holding")/notatki.txt" || fail "cannot write into $holding"
			parents_there+=$'\n'$holding
		fi
		msiexec /x "$product_code"
		[ "$status" -eq 0 ] || fail "the removal of the copy in $location failed"
		nothing_left "$location\\" "$location's copy${given:+ ($given)}${holding:+, a file in $holding}"
		[ -z "$holding" ] || [ -f "$(unix_path "$holding")/notatki.txt" ] || fail "the pupil's file in $holding is gone"
	done
	;;
path)
	earlier
	user_first=$user_before system_first=$system_before
	for scope in user machine; do
		for ending in ';' ''; do
			if [ $scope = user ]; then
				env=$user_env value=$user_first$ending folder=$for_user install=()
			else
				env=$system_env value=$system_first$ending folder=$chosen install=(ALLUSERS=1)
			fi
			win reg add "$env" /v PATH /t REG_EXPAND_SZ /d "$value" /f >/dev/null || fail "cannot set $env"
			before=$(path_of "$env") || fail "cannot read $env"
			if [ $scope = user ]; then user_before=$before; else system_before=$before; fi
			echo "$scope's PATH: '$before'"
			# The first cycle of each scope makes the folder that holds
			# the program's, and its removal takes it away; in the second,
			# the user's Programs is there before, empty, and stays.
			if [ $scope = user ] && [ -z "$ending" ]; then
				mkdir -p "$(unix_path "$local_app_data")/Programs" || fail "cannot make Programs"
				parents_there+=$'\n'"$local_app_data\\Programs"
			fi
			# The first install names the teacher's folder; the upgrade
			# and the install after the removal keep or name it the same.
			given=()
			[ $scope = user ] || given=("INSTALLDIR=${chosen%\\}")
			msiexec /i 'C:\earlier.msi' "${install[@]}" "${given[@]}"
			[ "$status" -eq 0 ] || fail "version $earlier_version did not install"
			installed_in "$folder" "${scope/machine/system}"
			msiexec /i 'C:\labirynt.msi' "${install[@]}"
			[ "$status" -eq 0 ] || fail "the upgrade failed"
			listed_once "$shown"
			installed_in "$folder" "${scope/machine/system}"
			msiexec /x 'C:\labirynt.msi'
			[ "$status" -eq 0 ] || fail "the removal failed"
			nothing_left "$folder" "$scope's removal"
			msiexec /i 'C:\labirynt.msi' "${install[@]}" "${given[@]}"
			[ "$status" -eq 0 ] || fail "the install after the removal failed"
			installed_in "$folder" "${scope/machine/system}"
			after=$(path_of "$env") || fail "cannot read $env"
			echo "$scope's PATH, after an install, an upgrade, a removal, an install: '$after'"
			[ "$(empty_entries "$after")" -le $(($(empty_entries "$before") + 1)) ] ||
				fail "empty entries pile up in '$after'"
			msiexec /x "$product_code"
			[ "$status" -eq 0 ] || fail "the last removal failed"
			nothing_left "$folder" "$scope's last removal"
			# Wine leaves the separator of the entry it removes: that is
			# where the next cycle starts.
			user_before=$(path_of "$user_env") system_before=$(path_of "$system_env") ||
				fail "cannot read the PATHs"
		done
	done
	;;
user)
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the install for the user failed"
	installed_in "$for_user" user
	runs_by_name
	listed_once "$shown"
	listed_in_polish "$for_user"
	icon_registered
	start_menu_entry "$user_entry" "$for_user"
	removed_from "$for_user"
	[ ! -e "$(unix_path "$user_entry")" ] || fail "the Start-menu entry is still there"
	;;
all_users)
	chosen="C:\\Tools\\labirynt\\"
	guide_runs "$guide_install_en" "$version"
	[ "$status" = 0 ] || fail "the install for all users failed"
	installed_in "$chosen" system
	runs_by_name
	listed_once "$shown"
	listed_in_polish "$chosen"
	icon_registered
	# Windows resolves the Start menu for ALLUSERS=1 to every user's;
	# Wine 8 keeps the installing user's.  The entry is looked for in the
	# first, then in the second, and named.
	if [ ! -e "$(unix_path "$all_entry")" ] && [ -e "$(unix_path "$user_entry")" ]; then
		echo "Wine put the entry for every user in the teacher's own Start menu"
		all_entry=$user_entry
	fi
	start_menu_entry "$all_entry" "$chosen"
	teacher_removes "$chosen"
	;;
upgrade)
	earlier
	msiexec /i 'C:\earlier.msi'
	[ "$status" -eq 0 ] || fail "version $earlier_version did not install"
	listed_once "$earlier_version"
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the upgrade failed"
	listed_once "$shown"
	# The upgrade leaves the PATH entry where it was, with no empty entry
	# before it, at which Wine's cmd, unlike Windows', would stop searching.
	installed_in "$for_user" user
	runs_by_name
	removed_from "$for_user"
	;;
upgrade_all_users)
	earlier
	cp "$WINEPREFIX/drive_c/earlier.msi" "$downloads/labirynt-$earlier_version-win64.msi" || exit 1
	guide_runs "$guide_install_pl" "$earlier_version"
	[ "$status" = 0 ] || fail "version $earlier_version did not install for all users"
	msiexec /i 'C:\labirynt.msi'
	refused MachineCopyFirst "$chosen"
	listed_once "$earlier_version"
	installed_in "$chosen" system
	msiexec /i 'C:\labirynt.msi' ALLUSERS=1
	[ "$status" -eq 0 ] || fail "the upgrade for all users failed"
	listed_once "$shown"
	installed_in "$chosen" system
	teacher_removes "$chosen"
	;;
mixed)
	earlier
	msiexec /i 'C:\earlier.msi'
	[ "$status" -eq 0 ] || fail "version $earlier_version did not install for the user"
	msiexec /i 'C:\labirynt.msi' ALLUSERS=1
	refused UserCopyFirst "$for_user"
	listed_once "$earlier_version"
	installed_in "$for_user" user
	[ ! -e "$(unix_path "$for_all")" ] || fail "$for_all was made all the same"
	# A copy whose components' codes change with each version, as the
	# earlier builds' did (the earlier version without the value that says
	# otherwise): installing over it and removing it afterwards would
	# delete the files just installed, so the release stops, and the copy
	# stays as it was.
	msiexec /x 'C:\earlier.msi'
	[ "$status" -eq 0 ] || fail "version $earlier_version was not removed"
	if ! { cp "$WINEPREFIX/drive_c/earlier.msi" "$WINEPREFIX/drive_c/layout.msi" &&
		msibuild "$WINEPREFIX/drive_c/layout.msi" -q "DELETE FROM \`Registry\` WHERE \`Name\` = 'UpgradesInPlace'"; }; then
		fail "cannot make a package of the earlier layout"
	fi
	msiexec /i 'C:\layout.msi'
	[ "$status" -eq 0 ] || fail "version $earlier_version, of the earlier layout, did not install"
	msiexec /i 'C:\labirynt.msi'
	refused EarlierFirst "$for_user"
	listed_once "$earlier_version"
	installed_in "$for_user" user
	;;
downgrade)
	earlier
	msiexec /i 'C:\labirynt.msi'
	[ "$status" -eq 0 ] || fail "the release did not install"
	msiexec /i 'C:\earlier.msi'
	refused NewerFirst ''
	msiinfo export "$WINEPREFIX/drive_c/earlier.msi" LaunchCondition | tr -d '\r' |
		grep -q $'^NOT WIX_DOWNGRADE_DETECTED\tZainstalowana jest już nowsza wersja programu labirynt' ||
		fail "the refusal has no message"
	listed_once "$shown"
	installed_in "$for_user" user
	runs_by_name
	echo "version $earlier_version over $version: refused"
	;;
*) fail "unknown case $case" ;;
esac
