#!/bin/bash
# The winget manifest of the Windows release, as packaging/winget.sh writes
# it beside a copy of the release's installer and SHA256SUMS, and as the
# release's folder holds it where the release was given an address:
# - without an address, or with one that is not https, no manifest at all,
#   and a message and a failure saying why;
# - with one, four files named after the package identifier, each by the
#   rules of winget's published 1.10.0 schemas (no Debian package carries
#   them, so they are written out below): its required fields, its
#   manifest type, the patterns of identifier, version, locales, address,
#   scope, installer type, product code and install-location switch;
# - the installer's SHA256 is the .msi's line in SHA256SUMS, in winget's
#   capitals, its product code the .msi's, one installer for each scope,
#   the machine's with ALLUSERS=1, each passing winget's --location on as
#   the installer's INSTALLDIR;
# - nothing in it calls the release a development build;
# - the Polish texts are spelled as hunspell's Polish dictionary has them.
#
# usage: winget.sh PACKAGES VERSION WORDS
#   PACKAGES  the release's folder
#   VERSION   the release's version
#   WORDS     the words hunspell is to take besides its own
set -u
packages=$1 version=$2 words=$3
status=0
# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
script=$(dirname "$0")/../../packaging/winget.sh

msi=labirynt-$version-win64.msi
[ -f "$packages/$msi" ] || fail "no $msi in $packages"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-winget.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# A copy of the release's installer and SHA256SUMS, where winget.sh writes.
fresh() {
	rm -rf "$work/folder" && mkdir "$work/folder" &&
		cp "$packages/$msi" "$packages/SHA256SUMS" "$work/folder/"
}

# No address, or none that winget may download a release from: no
# manifest, a message, a failure.
for url in '' NOT-GIVEN http://example.org/$msi ftp://example.org/$msi https:// \
	'https://example.org/a b.msi' "https://example.org/$(printf '%02049d' 0)"; do
	fresh || exit 1
	bash "$script" "$work/folder" "$version" ${url:+"$url"} >"$work/out" 2>"$work/err"
	code=$?
	written=$(cd "$work/folder" && find . -name '*.yaml')
	if [ $code -eq 0 ] || [ -n "$written" ] || ! grep -q 'no winget manifest written' "$work/err"; then
		fail_later "address '${url:0:40}': exit status $code, wrote '$written', said '$(cat "$work/err")'"
	else
		echo "ok: address '${url:0:40}': no manifest, and: $(cut -c1-160 "$work/err")"
	fi
done

# Schema 1.10.0's patterns.
characters='[\\/:*?"<>|]'
url_pattern='^([Hh][Tt][Tt][Pp][Ss]?)://.+$'
locale_pattern='^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$'

# A field's value: the top level's, or (with an indent) an installer's,
# one a line; quotes as YAML writes them are taken off.
value() {
	local file=$1 key=$2 indent=${3:-}
	sed -n "s/^$indent$key: //p" "$file" | sed -e "s/^'\(.*\)'\$/\1/" -e "s/''/'/g" \
		-e 's/^"\(.*\)"$/\1/'
}
# Each field of $2... that file $1 must have, with the value given
# (key=value), else any.
needs() {
	local file=$1 field key got
	shift
	for field; do
		key=${field%%=*}
		got=$(value "$file" "$key" | head -n 1)
		if [ -z "$got" ]; then
			fail_later "$(basename "$file"): no $key"
		elif [ "$field" != "$key" ] && [ "$got" != "${field#*=}" ]; then
			fail_later "$(basename "$file"): $key is '$got', not '${field#*=}'"
		fi
	done
	echo "ok: $(basename "$file") has $*"
}

# The manifest in folder $1, of the installer at address $2.
check_manifest() {
	local folder=$1 url=$2 manifests id expected common file sha256 product_code installers
	local count scopes field key got locale
	manifests=$(cd "$folder" && find . -maxdepth 1 -name '*.yaml' | sed 's|^\./||' | sort)
	id=$(sed -n 's/\.installer\.yaml$//p' <<<"$manifests")
	[ -n "$id" ] || { fail_later "no installer manifest in $folder" && return; }
	# Two to eight parts, each 1 to 32 characters, 128 at most.
	if [[ $id =~ ^[^.[:space:]\\/:*?\"\<\>|]{1,32}(\.[^.[:space:]\\/:*?\"\<\>|]{1,32}){1,7}$ ]] &&
		[ ${#id} -le 128 ]; then
		echo "ok: PackageIdentifier $id"
	else
		fail_later "PackageIdentifier $id is not two to eight parts separated by full stops"
	fi
	expected=$(printf '%s\n' "$id.installer.yaml" "$id.locale.en-US.yaml" "$id.locale.pl-PL.yaml" "$id.yaml")
	[ "$manifests" = "$expected" ] || fail_later "the manifest files are"$'\n'"$manifests"$'\n'"not"$'\n'"$expected"
	! grep -q '\.yaml$' "$folder/SHA256SUMS" || fail_later "SHA256SUMS lists a manifest file"
	if [[ $version =~ $characters ]] || [ ${#version} -gt 128 ]; then
		fail_later "PackageVersion $version has a character winget refuses, or is too long"
	fi

	# Each manifest's required fields.
	common=("PackageIdentifier=$id" "PackageVersion=$version" ManifestVersion=1.10.0)
	needs "$folder/$id.yaml" "${common[@]}" DefaultLocale=pl-PL ManifestType=version
	needs "$folder/$id.installer.yaml" "${common[@]}" InstallerType=msi ManifestType=installer
	grep -qx 'Installers:' "$folder/$id.installer.yaml" || fail_later "$id.installer.yaml: no Installers"
	needs "$folder/$id.locale.pl-PL.yaml" "${common[@]}" PackageLocale=pl-PL Publisher \
		PackageName=labirynt License=MIT ShortDescription ManifestType=defaultLocale
	needs "$folder/$id.locale.en-US.yaml" "${common[@]}" PackageLocale=en-US ManifestType=locale
	for locale in "$(value "$folder/$id.yaml" DefaultLocale)" \
		"$(value "$folder/$id.locale.pl-PL.yaml" PackageLocale)" \
		"$(value "$folder/$id.locale.en-US.yaml" PackageLocale)"; do
		[[ $locale =~ $locale_pattern ]] || fail_later "locale '$locale' is not one winget takes"
	done

	# The installers: one for each scope, each of the .msi in SHA256SUMS
	# at the address given.
	sha256=$(awk -v f="$msi" '$2 == f { print toupper($1) }' "$folder/SHA256SUMS")
	product_code=$(msiinfo export "$folder/$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
	installers=$(awk '/^Installers:/ { on = 1; next } /^[^ ]/ { on = 0 } on' "$folder/$id.installer.yaml")
	count=$(grep -c '^  - ' <<<"$installers")
	[ "$count" -eq 2 ] || fail_later "$count installers, not one for each scope"
	scopes=$(sed -n 's/^  - Scope: //p; s/^    Scope: //p' <<<"$installers" | sort | paste -sd ' ')
	[ "$scopes" = "machine user" ] || fail_later "the installers' scopes are '$scopes', not machine and user"
	for field in "Architecture=x64" "InstallerSha256=$sha256" "ProductCode=$product_code" \
		"InstallerUrl=$url" 'InstallLocation=INSTALLDIR="<INSTALLPATH>"'; do
		key=${field%%=*}
		got=$(sed -n "s/^\(  - \|    \|      \)$key: //p" <<<"$installers" |
			sed -e "s/^'\(.*\)'\$/\1/" -e "s/''/'/g")
		if [ "$(wc -l <<<"$got")" -ne 2 ] || grep -qx '' <<<"$got"; then
			fail_later "not every installer has $key"
		elif [ "$(sort -u <<<"$got")" != "${field#*=}" ]; then
			fail_later "the installers' $key is"$'\n'"$got"$'\n'"not ${field#*=}"
		fi
	done
	if [[ ! $url =~ $url_pattern ]] || [ ${#url} -gt 2048 ]; then
		fail_later "InstallerUrl $url is not one winget takes"
	fi
	if [ ${#product_code} -lt 1 ] || [ ${#product_code} -gt 255 ]; then
		fail_later "ProductCode '$product_code' is not 1 to 255 characters"
	fi
	echo "ok: InstallerUrl $url; InstallerSha256 $sha256, the line of $msi in SHA256SUMS; ProductCode $product_code, the .msi's; InstallLocation INSTALLDIR=\"<INSTALLPATH>\""
	grep -q '^      Custom: ALLUSERS=1$' <<<"$installers" || fail_later "the machine's installer does not add ALLUSERS=1"
	! grep -rqiE 'development|NOT-GIVEN|\bdev build' "$folder"/*.yaml || fail_later "the manifest calls the release a development build"

	# The Polish texts.
	value "$folder/$id.locale.pl-PL.yaml" Publisher >"$work/texts"
	value "$folder/$id.locale.pl-PL.yaml" ShortDescription >>"$work/texts"
	bash "$(dirname "$0")/../lint/spelling.sh" "$words" "$work/texts"
	case $? in
	0) echo "ok: the Polish texts, spelled: $(paste -sd ' ' "$work/texts")" ;;
	77) [ $status -ne 0 ] || status=77 ;;
	*) status=1 ;;
	esac
}

url=https://example.org/releases/$msi
fresh || exit 1
if bash "$script" "$work/folder" "$version" "$url"; then
	check_manifest "$work/folder" "$url"
else
	fail_later "winget.sh $url failed"
fi
# A release made with an address holds its manifest: checked as well.
if compgen -G "$packages/*.yaml" >/dev/null; then
	url=$(value "$packages"/*.installer.yaml InstallerUrl '    ' | head -n 1)
	check_manifest "$packages" "$url"
else
	echo "ok: $packages holds no manifest: this build was given no address for the installer"
fi
exit $status
