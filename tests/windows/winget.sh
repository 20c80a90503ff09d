#!/bin/bash
# The winget manifest of the Windows release, as winget's schema 1.10.0
# requires it: its four files, named after the package identifier, each
# with its required fields and manifest type; the installer's SHA256 is
# the .msi's line in SHA256SUMS, in winget's capitals, and its product
# code the .msi's; the Polish texts are spelled as hunspell's Polish
# dictionary has them.  The installer's address is given for a release;
# a development build has none, and the check names it.
#
# usage: winget.sh PACKAGES VERSION WORDS
#   PACKAGES  the release's folder
#   VERSION   the release's version
#   WORDS     the words hunspell is to take besides its own
set -u
packages=$1 version=$2 words=$3
status=0
fail() {
	echo "FAIL: $*" >&2
	status=1
}

msi=labirynt-$version-win64.msi
[ -f "$packages/$msi" ] || { echo "FAIL: no $msi in $packages" >&2 && exit 1; }
manifests=$(cd "$packages" && find . -maxdepth 1 -name '*.yaml' | sed 's|^\./||' | sort)
id=$(sed -n 's/\.installer\.yaml$//p' <<<"$manifests")
[ -n "$id" ] || { echo "FAIL: no installer manifest in $packages" >&2 && exit 1; }
# Publisher.Name at least, eight parts at most, as winget's pattern has it.
if [[ $id =~ ^[^.[:space:]\\/:*?\"\<\>|]{1,32}(\.[^.[:space:]\\/:*?\"\<\>|]{1,32}){1,7}$ ]]; then
	echo "ok: PackageIdentifier $id"
else
	fail "PackageIdentifier $id is not two to eight parts separated by full stops"
fi
expected=$(printf '%s\n' "$id.installer.yaml" "$id.locale.en-US.yaml" "$id.locale.pl-PL.yaml" "$id.yaml")
[ "$manifests" = "$expected" ] || fail "the manifest files are"$'\n'"$manifests"$'\n'"not"$'\n'"$expected"
! grep -q '\.yaml$' "$packages/SHA256SUMS" || fail "SHA256SUMS lists a manifest file"

# A field's value: the top level's, or (with an indent) an installer's,
# one a line; quotes as YAML writes them are taken off.
value() {
	local file=$1 key=$2 indent=${3:-}
	sed -n "s/^$indent$key: //p" "$packages/$file" | sed -e "s/^'\(.*\)'\$/\1/" -e "s/''/'/g" \
		-e 's/^"\(.*\)"$/\1/'
}
# Each field of $2 that file $1 must have, with the value $3 where given
# (key=value), else any.
needs() {
	local file=$1 field key want got
	shift
	for field; do
		key=${field%%=*}
		got=$(value "$file" "$key" | head -n 1)
		if [ -z "$got" ]; then
			fail "$file: no $key"
		elif [ "$field" != "$key" ] && [ "$got" != "${field#*=}" ]; then
			want=${field#*=}
			fail "$file: $key is '$got', not '$want'"
		fi
	done
	echo "ok: $file has $*"
}
common=("PackageIdentifier=$id" "PackageVersion=$version" ManifestVersion=1.10.0)
needs "$id.yaml" "${common[@]}" DefaultLocale=pl-PL ManifestType=version
needs "$id.installer.yaml" "${common[@]}" InstallerType=msi ManifestType=installer
needs "$id.locale.pl-PL.yaml" "${common[@]}" PackageLocale=pl-PL Publisher PackageName=labirynt \
	License=MIT ShortDescription ManifestType=defaultLocale
needs "$id.locale.en-US.yaml" "${common[@]}" PackageLocale=en-US Publisher PackageName=labirynt \
	License=MIT ShortDescription ManifestType=locale

# The installers: one for each scope, each of the .msi in SHA256SUMS.
sha256=$(awk -v f="$msi" '$2 == f { print toupper($1) }' "$packages/SHA256SUMS")
product_code=$(msiinfo export "$packages/$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
installers=$(awk '/^Installers:/ { on = 1; next } /^[^ ]/ { on = 0 } on' "$packages/$id.installer.yaml")
count=$(grep -c '^  - ' <<<"$installers")
[ "$count" -eq 2 ] || fail "$count installers, not one for each scope"
scopes=$(sed -n 's/^  - Scope: //p; s/^    Scope: //p' <<<"$installers" | sort | paste -sd ' ')
[ "$scopes" = "machine user" ] || fail "the installers' scopes are '$scopes', not machine and user"
for field in "Architecture=x64" "InstallerSha256=$sha256" "ProductCode=$product_code" InstallerUrl; do
	key=${field%%=*}
	got=$(sed -n "s/^\(  - \|    \)$key: //p" <<<"$installers" | sed -e "s/^'\(.*\)'\$/\1/")
	if [ "$(wc -l <<<"$got")" -ne 2 ] || grep -qx '' <<<"$got"; then
		fail "not every installer has $key"
		continue
	fi
	if [ "$field" != "$key" ] && [ "$(sort -u <<<"$got")" != "${field#*=}" ]; then
		fail "the installers' $key is"$'\n'"$got"$'\n'"not ${field#*=}"
	fi
done
echo "ok: InstallerSha256 $sha256, the line of $msi in SHA256SUMS; ProductCode $product_code, the .msi's"
grep -q '^      Custom: ALLUSERS=1$' <<<"$installers" || fail "the machine's installer does not add ALLUSERS=1"

url=$(sed -n "s/^\(  - \|    \)InstallerUrl: //p" <<<"$installers" | sed -e "s/^'\(.*\)'\$/\1/" | sort -u)
if [[ $url =~ ^https?://[^[:space:]]+$ ]]; then
	echo "ok: InstallerUrl $url"
elif [ "$url" = NOT-GIVEN ]; then
	# A build that was given no address (a development build, or a
	# release workflow run without the release command's --installer-url)
	# says so in the field itself, which winget refuses.
	echo "ok: InstallerUrl NOT-GIVEN: this build was given no address for the installer"
else
	fail "InstallerUrl '$url' is neither an address nor NOT-GIVEN"
fi

# The Polish texts.
texts=$(for key in Publisher ShortDescription; do value "$id.locale.pl-PL.yaml" $key; done)
spelled=$(mktemp "${TMPDIR:-/tmp}/$id.locale.pl-PL.XXXXXX") || exit 1
trap 'rm -f "$spelled"' EXIT
printf '%s\n' "$texts" >"$spelled"
bash "$(dirname "$0")/../lint/spelling.sh" "$words" "$spelled"
case $? in
0) echo "ok: the Polish texts, spelled: $texts" ;;
77) [ $status -ne 0 ] || status=77 ;;
*) status=1 ;;
esac
exit $status
