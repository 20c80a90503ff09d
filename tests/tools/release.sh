#!/bin/bash
# The release command in a scratch clone of SOURCE, up to the clone of the
# tag (--no-build: the release workflows and the rebuild check run on their
# own): the release commit holds both changelogs at the version, the tag is
# on it, the clone is of the tag, and every text that configure makes of
# the clone names the version alone and the release's date.  Then the next
# version is opened.  And each release that cannot be made is refused
# before it changes anything: a checkout with changes, a version that is
# not X.Y.Z or not after the last, a tag there already, no "## Unreleased".
#
# usage: release.sh SOURCE CHECK_SH
#   CHECK_SH  tests/package/check.sh, whose "texts" check reads the texts
#
# Exit status 77: git is not installed, or SOURCE is no git checkout.
set -u
source=$1 check=$2

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
command -v git >/dev/null || { echo "skipped: git is not installed (Debian package git)" && exit 77; }
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
	{ echo "skipped: $source is not a git checkout" && exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-release.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# A checkout between two releases, with no tags, as the release maker's
# is; a release commit gets an item to release.
git clone -q --no-tags "$source" "$work/checkout" || fail "cannot clone $source"
cd "$work/checkout" || exit 1
git config user.name "A Releaser" && git config user.email ''
# The Debian entry is signed by the maintainer debian/control names.
maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
export DEBFULLNAME=${maintainer% <*} DEBEMAIL=${maintainer##*<}
DEBEMAIL=${DEBEMAIL%>}
if [ "$(grep -m 1 '^## ' CHANGELOG.md)" != "## Unreleased" ]; then
	sed -i '0,/^## /s//## Unreleased\n\n- A change.\n\n&/' CHANGELOG.md
	git commit -qam "A change after the last release"
fi
last=$(grep -m 1 '^## [0-9]' CHANGELOG.md | cut -d' ' -f2)
version=${last%.*}.$((${last##*.} + 1))
before=$(git rev-parse HEAD)
release() { bash packaging/release "$@" >"$work/out" 2>&1; }
# Fails unless the release command refuses, saying $2, and changes nothing.
refused() {
	local why=$1 message=$2 tags
	shift 2
	tags=$(git tag)
	! release "$@" || { cat "$work/out" >&2 && fail "$why: made a release"; }
	grep -q -- "$message" "$work/out" || { cat "$work/out" >&2 && fail "$why: does not say \"$message\""; }
	[[ $(git rev-parse HEAD) = "$before" && $(git tag) = "$tags" ]] || fail "$why: changed the checkout"
	echo "refused: $why: $(tail -n 1 "$work/out")"
}

refused "a version that is not X.Y.Z" "a version is X.Y.Z" "${version%.*}" --no-build
refused "the last version again" "does not come after" "$last" --no-build
echo >>README.md
refused "a change not committed" "not committed" "$version" --no-build
git checkout -q README.md
git tag "v$version"
refused "a tag there already" "is there already" "$version" --no-build
git tag -d "v$version" >/dev/null

clone=$work/labirynt-$version
release "$version" --no-build --into "$clone" || { cat "$work/out" >&2 && fail "the release"; }
cat "$work/out"
[ "$(git rev-parse "v$version")" = "$(git rev-parse HEAD)" ] || fail "the tag is not on HEAD"
[ "$(git rev-parse HEAD^)" = "$before" ] || fail "the release is not one commit on top of the checkout"
[ "$(git log -1 --format=%s)" = "Release $version" ] || fail "the commit is not \"Release $version\""
[ -z "$(git status --porcelain)" ] || fail "the release left changes uncommitted"
date=$(sed -n "s/^## $version (\([0-9-]*\))\$/\1/p" CHANGELOG.md)
[[ -n $date && $(grep -m 1 '^## ' CHANGELOG.md) = "## $version ($date)" ]] ||
	fail "CHANGELOG.md does not start with the release's heading"
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ $debian =~ ^$version(-[0-9]+)?$ ]] || fail "debian/changelog is at $debian, not $version"
[[ $(git -C "$clone" rev-parse HEAD) = "$(git rev-parse "v$version")" && -z $(git -C "$clone" status --porcelain) ]] ||
	fail "$clone is not a clean clone of the tag"
echo "ok: v$version on the release commit, CHANGELOG.md at $version ($date), debian/changelog at $debian"
before=$(git rev-parse HEAD)
refused "a release again" '## Unreleased' "${version%.*}.$((${version##*.} + 1))" --no-build

# What configure and the guides make of the tag names it alone.
{ cmake -S "$clone" -B "$work/configured" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 &&
	cmake --build "$work/configured" --target guides >>"$work/configure.log" 2>&1; } ||
	{ cat "$work/configure.log" >&2; fail "configuring the tag"; }
mkdir "$work/texts"
cp "$work/configured"/{pack.conf,labirynt.1,labirynt.pl.1} "$work/configured"/guides/* "$work/texts/"
grep -qx "version=$version" "$work/texts/pack.conf" || fail "pack.conf is not at $version"
bash "$check" texts "$work/texts" "$version" "$date" || exit 1

# The next version, opened.
release --open "${version%.*}.$((${version##*.} + 1))" || { cat "$work/out" >&2 && fail "--open"; }
cat "$work/out"
[[ $(git rev-parse HEAD^) = "$before" && -z $(git status --porcelain) ]] ||
	fail "--open did not commit on top of the release"
[ "$(grep -m 1 '^## ' CHANGELOG.md)" = "## Unreleased" ] || fail "--open did not open CHANGELOG.md"
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
dpkg --compare-versions "$debian" gt "$version" || fail "after --open, debian/changelog is at $debian"
echo "ok: opened: CHANGELOG.md at ## Unreleased, debian/changelog at $debian"
