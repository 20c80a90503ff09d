#!/bin/bash
# The release's installer read as a Windows packaging expert reads it, from
# its tables (msidump), by Windows Installer's validation rules, which no
# Debian package carries, so they are written out here:
#   ICE38  a component installed into the user's profile has a value under
#          HKCU as its key path;
#   ICE43  so has a component with a shortcut that is not advertised;
#   ICE57  no component mixes the user's data (HKCU, the profile) with the
#          machine's (HKLM, any other folder);
#   ICE64  every folder made in the user's profile is removed (RemoveFile);
#   ICE91  nothing goes to a folder of the user's own that every user's
#          install cannot redirect (AppData, LocalAppData, ...) unless its
#          component's condition keeps it out of that install (NOT
#          ALLUSERS).  The real ICE91 reads no condition and warns all the
#          same: that warning stays, for this reason.
# and its 64-bit components; then what Windows shows of it: in Polish
# (language 1045, code page 1250 in the tables and in the summary
# information, whose texts are stored as bytes of that code page), each
# text spelled as hunspell's Polish dictionary has it; the icon and the
# folder in Settings > Apps; no administrator rights asked for (Word
# Count).
#
# usage: msi_tables.sh PACKAGES WORDS
#   PACKAGES  the release's folder, with the .msi
#   WORDS     the words hunspell is to take besides its own
set -u
packages=$1 words=$2
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
status=0

msi=$(find "$packages" -maxdepth 1 -name '*.msi')
if [ -z "$msi" ] || [ "$(wc -l <<<"$msi")" -ne 1 ]; then
	echo "FAIL: not one .msi in $packages" >&2
	exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-msi-tables.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# msidump writes the streams of binary columns under the folder it runs in.
msi=$(cd "$(dirname "$msi")" && pwd)/$(basename "$msi")
(cd "$work" && msidump -t -d . "$msi" >/dev/null) || fail "msidump cannot read $msi"
# A table's rows, tab-separated, without the three lines of its header.
rows() {
	[ ! -f "$work/$1.idt" ] || tail -n +4 "$work/$1.idt" | tr -d '\r'
}

# Which folder each folder lies in, by the Directory table: p = in the
# user's profile, r = in a folder of the user's own that ALLUSERS does not
# redirect to every user's, m = the machine's.
profile='AppDataFolder LocalAppDataFolder DesktopFolder FavoritesFolder NetHoodFolder PersonalFolder PrintHoodFolder ProgramMenuFolder RecentFolder SendToFolder StartMenuFolder StartupFolder TemplateFolder MyPicturesFolder AdminToolsFolder'
own='AppDataFolder LocalAppDataFolder FavoritesFolder NetHoodFolder PersonalFolder PrintHoodFolder RecentFolder SendToFolder TemplateFolder MyPicturesFolder'
rows Directory | awk -F'\t' -v profile="$profile" -v own="$own" '
	BEGIN { n = split(profile, a, " "); for (i = 1; i <= n; i++) p[a[i]] = 1
		n = split(own, a, " "); for (i = 1; i <= n; i++) o[a[i]] = 1 }
	{ parent[$1] = $2 }
	END { for (d in parent) {
		kind = "m"; made = 0
		for (x = d; x != ""; x = parent[x]) {
			if (x in o) { kind = "r"; break }
			if (x in p) { kind = "p"; break }
			made = 1
		}
		# made: a folder of its own inside the profile, not the profile folder itself
		print d "\t" kind "\t" (kind != "m" && made) } }' | sort >"$work/kinds"

# Each component: its folder, condition, key path, and whether that key is
# a registry value (Attributes 4) under HKCU (Root 1); and what it holds.
# (A unit separator between the columns: read would merge empty ones.)
rows Component | tr '\t' '\037' | sort >"$work/components"
rows Registry | awk -F'\t' '{ print $6 "\t" $2 "\t" $1 }' | sort >"$work/registry"
rows File | awk -F'\t' '{ print $2 "\t" $1 }' | sort >"$work/files"
rows Shortcut | awk -F'\t' '{ print $4 "\t" $2 "\t" $5 }' | sort >"$work/shortcuts"
rows RemoveFile | awk -F'\t' '$3 == "" { print $4 }' | sort -u >"$work/removed"
[ -s "$work/components" ] || fail_later "no components"

while IFS=$'\037' read -r component _ directory attributes condition keypath; do
	kind() { awk -F'\t' -v d="$1" '$1 == d { print $2 }' "$work/kinds"; }
	where=$(kind "$directory")
	hkcu_key=false
	if [ $((attributes & 4)) -ne 0 ]; then
		[ "$(awk -F'\t' -v r="$keypath" '$3 == r { print $2 }' "$work/registry")" = 1 ] && hkcu_key=true
	fi
	user=() machine=()
	while IFS=$'\t' read -r _ root _; do
		case $root in 1) user+=("HKCU value") ;; 2) machine+=("HKLM value") ;; esac
	done < <(awk -F'\t' -v c="$component" '$1 == c' "$work/registry")
	files=$(awk -F'\t' -v c="$component" '$1 == c' "$work/files" | wc -l)
	if [ "$files" -gt 0 ]; then
		case $where in m) machine+=("files") ;; *) user+=("files") ;; esac
	fi
	shortcuts=$(awk -F'\t' -v c="$component" '$1 == c { print $2 }' "$work/shortcuts")
	for folder in $shortcuts; do
		case $(kind "$folder") in m) machine+=("a shortcut") ;; *) user+=("a shortcut") ;; esac
	done
	# ICE38: installed into the profile, keyed under HKCU.
	if [ "$where" != m ] && ! $hkcu_key; then
		fail_later "ICE38: $component is in the user's profile ($directory), keyed by $keypath, not an HKCU value"
	fi
	# ICE43: a shortcut not advertised (its target is a path, not a feature).
	if [ -n "$shortcuts" ] && ! $hkcu_key; then
		fail_later "ICE43: $component has a shortcut that is not advertised, but no HKCU key path"
	fi
	# ICE57: the user's data or the machine's, not both.
	if [ ${#user[@]} -gt 0 ] && [ ${#machine[@]} -gt 0 ]; then
		fail_later "ICE57: $component mixes the user's ${user[*]} with the machine's ${machine[*]}"
	fi
	# ICE91: a folder of the user's own, in a package that every user's
	# install can take: kept out of it by the component's condition.
	own_data=$( (awk -F'\t' -v c="$component" '$1 == c { print "'"$directory"'" }' "$work/files"
		[ -z "$shortcuts" ] || printf '%s\n' "$shortcuts") | while read -r folder; do [ "$(kind "$folder")" != r ] || echo x; done)
	if [ -n "$own_data" ] && [ "$condition" != "NOT ALLUSERS" ]; then
		fail_later "ICE91: $component puts files or shortcuts in $directory, a folder of the user's own, under the condition '$condition'"
	fi
	# Each scope's components, by their conditions (the folder that an
	# install made, kept by a condition of its own besides the scope's).
	case $condition in
	"NOT ALLUSERS" | "NOT ALLUSERS AND ("*")") [ ${#machine[@]} -eq 0 ] || fail_later "$component, for the user alone, holds the machine's ${machine[*]}" ;;
	ALLUSERS | "ALLUSERS AND ("*")") ;;
	*) fail_later "$component belongs to no scope: its condition is '$condition'" ;;
	esac
	# A 64-bit package: each component is 64-bit (256), so that HKLM\Software
	# is the 64-bit one.
	[ $((attributes & 256)) -ne 0 ] || fail_later "$component is not a 64-bit component"
	holds="${user[*]}${machine[*]}"
	echo "ok: $component ($condition): in $directory ($where), key $keypath, holds ${holds:-nothing else}"
done <"$work/components"

# ICE64: every folder made in the profile, removed with the program.
while IFS=$'\t' read -r directory _ made; do
	[ "$made" = 1 ] || continue
	if grep -qx "$directory" "$work/removed"; then
		echo "ok: ICE64: $directory, made in the profile, is in RemoveFile"
	else
		fail_later "ICE64: $directory is made in the user's profile but not in RemoveFile"
	fi
done <"$work/kinds"

# The language and the code page, in the tables and the summary.
property() {
	rows Property | awk -F'\t' -v p="$1" '$1 == p { print $2 }'
}
summary() {
	rows _SummaryInformation | awk -F'\t' -v p="$1" '$1 == p { print $2 }' | iconv -f CP1250 -t UTF-8
}
check() {
	if [ "$2" = "$3" ]; then echo "ok: $1: $3"; else fail_later "$1 is '$2', not '$3'"; fi
}
check ProductLanguage "$(property ProductLanguage)" 1045
# _ForceCodepage is all header: its third line is the code page.
check "the tables' code page" "$(sed -n 3p "$work/_ForceCodepage.idt" | cut -f1)" 1250
check "the summary's code page" "$(summary 1)" 1250
check "the summary's template" "$(summary 7)" 'x64;1045'
# Word Count: 2, compressed, and 8, no administrator rights needed.
check "the summary's word count" "$(summary 15)" 10
check "the summary's author" "$(summary 4)" "$(property Manufacturer)"
check "the summary's comments" "$(summary 6)" "$(property ARPCOMMENTS)"
check "the icon in Settings > Apps" "$(rows Icon | cut -f1 | grep -xF "$(property ARPPRODUCTICON)")" labirynt.ico
check "the folder in Settings > Apps" \
	"$(rows CustomAction | awk -F'\t' '$3 == "ARPINSTALLLOCATION" { print $4 }' | sort | paste -sd ' ')" \
	'[MACHINEFOLDER] [USERFOLDER]'

# An upgrade installs over the old product's components before it removes
# that product (ICE63's place after InstallExecute), so that what both
# hold, the PATH entry among them, stays in place.
sequence() {
	rows InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'
}
order=$(for action in InstallExecute RemoveExistingProducts InstallFinalize; do
	echo "$(sequence $action) $action"
done | sort -n | cut -d' ' -f2 | paste -sd ' ')
check "the upgrade's order" "$order" 'InstallExecute RemoveExistingProducts InstallFinalize'
[ -n "$(sequence InstallExecute)" ] || fail_later "no InstallExecute"
# A removal or repair of the installed product takes its scope from the
# product's own value, whatever ALLUSERS the command line gives, before
# anything reads ALLUSERS.
first=$(rows InstallExecuteSequence | awk -F'\t' '$2 ~ /ALLUSERS/ { print $3 }' | sort -n | head -n 1)
for action in MachineScopeKept UserScopeKept; do
	at=$(sequence $action)
	if [ -n "$at" ] && [ "$at" -lt "$first" ] && [ "$at" -gt "$(sequence AppSearch)" ]; then
		echo "ok: $action at $at, after AppSearch and before ALLUSERS is read ($first)"
	else
		fail_later "$action is at '$at', not between AppSearch and the first condition on ALLUSERS ($first)"
	fi
done
check "the scope for every user, kept" \
	"$(rows CustomAction | awk -F'\t' '$1 == "MachineScopeKept" { print $3 "=" $4 }')" 'ALLUSERS=1'
check "the scope for the user, kept" \
	"$(rows CustomAction | awk -F'\t' '$1 == "UserScopeKept" { print $3 "=" $4 }')" 'ALLUSERS='
# Every text a user meets, in Polish: the publisher, the comments, the
# summary's texts, the messages, the shortcut's description.  Its Polish
# letters prove the code page: bytes of another one read as 1250 would be
# other letters, or no letters at all.
{
	property Manufacturer
	property ARPCOMMENTS
	for id in 2 4 5 6; do summary $id; done
	rows LaunchCondition | cut -f2 | grep -vx '\[REFUSAL\]'
	rows CustomAction | awk -F'\t' '$3 == "REFUSAL" { print $4 }'
	rows Shortcut | cut -f7 | sort -u
} | sed 's/\[[A-Z]*\]//g' >"$work/texts"
cat "$work/texts"
grep -c '[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]' "$work/texts" | grep -qvx 0 || fail_later "no Polish letter in any text"
[ "$(wc -l <"$work/texts")" -ge 10 ] || fail_later "fewer texts than expected: $(wc -l <"$work/texts")"
# A property on a command line is no word.
sed 's/[A-Z]*=[0-9]*//g' "$work/texts" >"$work/texts.txt"
bash "$(dirname "$0")/../lint/spelling.sh" "$words" "$work/texts.txt"
case $? in
0) ;;
77) [ $status -ne 0 ] || status=77 ;;
*) status=1 ;;
esac
exit $status
