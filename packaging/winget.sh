#!/bin/bash
# Writes the winget manifest of the Windows release (schema 1.10.0) into
# its folder, from the published installer: its SHA256 as SHA256SUMS
# lists it (so a signed installer's, where the release is signed) and its
# product code.  Four files, named after the package identifier: the
# version, the installers (one for each scope, with its switches), the
# default locale, Polish, and English.  They are not in SHA256SUMS: they
# describe its files, and are made after it.
#
# usage: winget.sh FOLDER VERSION INSTALLER_URL
#   FOLDER         the release folder, with the .msi and SHA256SUMS
#   VERSION        the release's version, as the build gives it
#   INSTALLER_URL  the https address the .msi is published at, which the
#                  release maker gives.  winget downloads the installer
#                  from it, so a manifest without one is of no use: none
#                  is written then, and this says so and fails.
set -euo pipefail
folder=${1:?usage: winget.sh FOLDER VERSION INSTALLER_URL}
version=${2:?usage: winget.sh FOLDER VERSION INSTALLER_URL}
url=${3:-}
export LC_ALL=C

id=LabiryntAuthors.labirynt
schema=1.10.0

msi=$(cd "$folder" && find . -maxdepth 1 -name '*.msi' | sed 's|^\./||')
if [ -z "$msi" ] || [ "$(wc -l <<<"$msi")" -ne 1 ]; then
	echo "winget.sh: not one .msi in $folder" >&2
	exit 2
fi
# winget writes a SHA256 in capitals.
sha256=$(awk -v f="$msi" '$2 == f || $2 == "*" f { print toupper($1) }' "$folder/SHA256SUMS")
[[ $sha256 =~ ^[0-9A-F]{64}$ ]] || { echo "winget.sh: SHA256SUMS has no line for $msi" >&2 && exit 2; }
product_code=$(msiinfo export "$folder/$msi" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
[[ $product_code =~ ^\{[0-9A-F-]{36}\}$ ]] || { echo "winget.sh: no product code in $msi" >&2 && exit 2; }
# winget's schema takes http too, and up to 2,048 characters; a release
# is downloaded over https alone.
if [ -z "$url" ]; then
	echo "winget.sh: no address given for $msi: no winget manifest written" >&2
	exit 2
elif [[ ! $url =~ ^[Hh][Tt][Tt][Pp][Ss]://[^[:space:]]+$ ]] || [ ${#url} -gt 2048 ]; then
	echo "winget.sh: '${url:0:100}' is not an https address of 2,048 characters at most: no winget manifest written" >&2
	exit 2
fi

# YAML's single-quoted scalars take any text; a quote is doubled.
quote() {
	printf "'%s'" "${1//\'/\'\'}"
}

cat >"$folder/$id.yaml" <<EOF
PackageIdentifier: $id
PackageVersion: $(quote "$version")
DefaultLocale: pl-PL
ManifestType: version
ManifestVersion: $schema
EOF

# One installer for each scope: for the user alone, as a double-click
# installs it, and for every user, with ALLUSERS=1 and an administrator's
# rights.  The same file, the same product.  winget's --location names
# the folder as INSTALLDIR, the installer's own property: winget's
# default for an .msi, TARGETDIR, is not where the installer puts the
# program.
{
	echo "PackageIdentifier: $id"
	echo "PackageVersion: $(quote "$version")"
	echo "InstallerType: msi"
	echo "UpgradeBehavior: install"
	echo "Installers:"
	for scope in user machine; do
		echo "  - Architecture: x64"
		echo "    Scope: $scope"
		echo "    InstallerUrl: $(quote "$url")"
		echo "    InstallerSha256: $sha256"
		echo "    ProductCode: $(quote "$product_code")"
		[ $scope = user ] || echo "    ElevationRequirement: elevationRequired"
		echo "    InstallerSwitches:"
		echo "      InstallLocation: $(quote 'INSTALLDIR="<INSTALLPATH>"')"
		[ $scope = user ] || echo "      Custom: ALLUSERS=1"
	done
	echo "ManifestType: installer"
	echo "ManifestVersion: $schema"
} >"$folder/$id.installer.yaml"

cat >"$folder/$id.locale.pl-PL.yaml" <<EOF
PackageIdentifier: $id
PackageVersion: $(quote "$version")
PackageLocale: pl-PL
Publisher: autorzy programu labirynt
PackageName: labirynt
License: MIT
ShortDescription: Wyświetla labirynt 10 × 10 z pliku labirynt.txt jako tabelę z numerami wierszy i kolumn.
Moniker: labirynt
ManifestType: defaultLocale
ManifestVersion: $schema
EOF

cat >"$folder/$id.locale.en-US.yaml" <<EOF
PackageIdentifier: $id
PackageVersion: $(quote "$version")
PackageLocale: en-US
Publisher: the labirynt authors
PackageName: labirynt
License: MIT
ShortDescription: Shows a 10 x 10 maze from the file labirynt.txt as a table with numbered rows and columns.
ManifestType: locale
ManifestVersion: $schema
EOF
echo "winget manifest: $id, $version, InstallerUrl $url"
