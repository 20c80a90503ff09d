#!/bin/bash
# What a release that passed left, as CI's run of the release command made
# it: the checkout's branch one commit further, "Release VERSION", tagged
# vVERSION only after every folder was verified; both changelogs at the
# version; the clone at the tag, its texts naming the version alone and
# the release's date; every folder the command listed verified by
# packaging/verify and listed with its files; the Windows folder's winget
# manifest naming the installer's address.  Then the next version is
# opened in the checkout.
#
# usage: released.sh LOG CHECKOUT BEFORE VERSION CLONE URL
#   LOG       what the release command said
#   CHECKOUT  where it ran; BEFORE, its HEAD before
#   CLONE     its --into; URL, its --installer-url
set -u
log=$1 checkout=$2 before=$3 version=$4 clone=$5 url=$6

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
cd "$checkout" || exit 1
commit=$(git rev-parse --verify --quiet "refs/tags/v$version") || fail "$checkout has no tag v$version"
[ "$commit" = "$(git rev-parse HEAD)" ] || fail "the tag is not on HEAD"
branch=$(git symbolic-ref -q HEAD) || fail "the release left HEAD detached"
[ "$(git rev-parse "$branch")" = "$commit" ] || fail "$branch is not at the release commit"
[ "$(git rev-parse HEAD^)" = "$before" ] || fail "the release is not one commit on top of the checkout"
[ "$(git log -1 --format=%s)" = "Release $version" ] || fail "the commit is not \"Release $version\""
[ -z "$(git status --porcelain)" ] || fail "the release left changes in $checkout"
date=$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md)
[[ -n $date && $(grep -m 1 '^## ' CHANGELOG.md) = "## $version ($date)" ]] ||
	fail "CHANGELOG.md does not start with the release's heading"
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ $debian =~ ^$version(-[0-9]+)?$ ]] || fail "debian/changelog is at $debian, not $version"
[[ $(git -C "$clone" rev-parse HEAD) = "$commit" && -z $(git -C "$clone" status --porcelain) ]] ||
	fail "$clone is not a clean clone of the tag"
echo "ok: $branch and v$version on the release commit, CHANGELOG.md at $version ($date), debian/changelog at $debian"

# What configure and the guides made of the tag name it alone.
texts=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-released.XXXXXX") || exit 1
trap 'rm -rf "$texts"' EXIT
cp "$clone"/build/release/{pack.conf,labirynt.1,labirynt.pl.1} "$clone"/build/release/guides/* "$texts/" ||
	fail "the release build has no texts"
grep -qx "version=$version" "$texts/pack.conf" || fail "pack.conf is not at $version"
bash tests/package/check.sh texts "$texts" "$version" "$date" || exit 1

# The folders, as the listing names them, each verified before the tag
# was made, and the Windows one with its manifest.
mapfile -t folders < <(sed -n '/^Publish each of these folders/,/^Then push the tag/s|^  \(/.*\)$|\1|p' "$log")
[ ${#folders[@]} -gt 0 ] || fail "the release listed no folder"
tagged=$(grep -n "^tagged: v$version, $commit" "$log" | cut -d: -f1)
[ -n "$tagged" ] || fail "the release did not say it tagged $commit"
mapfile -t verified < <(grep -n '^VERIFIED: ' "$log" | cut -d: -f1)
[ ${#verified[@]} -eq ${#folders[@]} ] ||
	fail "${#folders[@]} folders listed, ${#verified[@]} verified"
[ "${verified[-1]}" -lt "$tagged" ] || fail "the tag was made before every folder was verified"
manifests=0
for folder in "${folders[@]}"; do
	[ -f "$folder/SHA256SUMS" ] || fail "$folder holds no SHA256SUMS"
	for file in "$folder"/*; do
		grep -qx "    $(basename "$file")" "$log" || fail "the listing leaves out $file"
	done
	compgen -G "$folder/*.msi" >/dev/null || continue
	addresses=$(sed -n 's/^ *InstallerUrl: *//p' "$folder"/*.installer.yaml 2>/dev/null | tr -d "'\"" | sort -u)
	[ "$addresses" = "$url" ] || fail "$folder: the winget manifest's InstallerUrl is ${addresses:-missing}, not $url"
	manifests=$((manifests + 1))
done
[ "$manifests" -gt 0 ] || fail "no folder holds an installer, whose manifest to check"
echo "ok: ${#folders[@]} folders verified before the tag, listed with their files; the manifest names $url"

# The next version, opened.
next=${version%.*}.$((${version##*.} + 1))
bash packaging/release --open "$next" || fail "--open $next"
[[ $(git rev-parse HEAD^) = "$commit" && -z $(git status --porcelain) ]] ||
	fail "--open did not commit on top of the release"
[ "$(grep -m 1 '^## ' CHANGELOG.md)" = "## Unreleased" ] || fail "--open did not open CHANGELOG.md"
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
dpkg --compare-versions "$debian" gt "$version" || fail "after --open, debian/changelog is at $debian"
echo "ok: opened: CHANGELOG.md at ## Unreleased, debian/changelog at $debian"
