#!/bin/bash
# The release command in a scratch clone of SOURCE, where it stops: each
# release that cannot be made is refused before it clones anything (a
# checkout with changes, a version that is not X.Y.Z or not after the
# last, a tag there already, an installer address that is not https), and
# a release whose program does not build stops after its release commit
# and tag are made in the clone, leaving the checkout exactly as it was:
# its refs, HEAD, status and every file.  Then the next version is opened
# on a released checkout.  A release that passes is made by CI, whose
# tests/tools/released.sh checks what it left.
#
# usage: release.sh SOURCE
#
# Exit status 77: git is not installed, or SOURCE is no git checkout.
set -u
source=$1

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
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
# The release maker is the checkout's, not whoever runs the tests (CI
# names itself in the environment).
unset GIT_AUTHOR_NAME GIT_AUTHOR_EMAIL GIT_COMMITTER_NAME GIT_COMMITTER_EMAIL
# shellcheck source=packaging/lib.sh
. packaging/lib.sh
labirynt_maintainer
labirynt_changelog CHANGELOG.md || fail "CHANGELOG.md is out of form"
if [[ $labirynt_version != *+dev ]]; then
	sed -i '0,/^## /s//## Unreleased\n\n- A change.\n\n&/' CHANGELOG.md
	git commit -qam "A change after the last release"
fi
last=${labirynt_version%+dev}
version=${last%.*}.$((${last##*.} + 1))
into=$work/labirynt-$version
release() { bash packaging/release "$@" >"$work/out" 2>&1; }
# Everything of the checkout a release could change: its refs, HEAD, what
# git status says, and every file of the tree, .git's own excepted.
state() {
	git for-each-ref
	git rev-parse HEAD
	git symbolic-ref -q HEAD
	git status --porcelain --ignored
	find . -path ./.git -prune -o -type f -print0 | sort -z | xargs -0 sha256sum
}
# Fails unless the release command refuses, saying $2, and changes nothing.
refused() {
	local why=$1 message=$2 before there
	shift 2
	before=$(state)
	there=$(ls -A "$into" 2>&1)
	! release "$@" --into "$into" || { cat "$work/out" >&2 && fail "$why: made a release"; }
	grep -q -- "$message" "$work/out" || { cat "$work/out" >&2 && fail "$why: does not say \"$message\""; }
	[ "$(state)" = "$before" ] || fail "$why: changed the checkout"
	[ "$(ls -A "$into" 2>&1)" = "$there" ] || fail "$why: wrote into $into before refusing"
	echo "refused: $why: $(tail -n 1 "$work/out")"
}

refused "a version that is not X.Y.Z" "a version is X.Y.Z" "${version%.*}"
refused "the last version again" "does not come after" "$last"
refused "an installer address that is not https" "not http://" "$version" --installer-url "http://ci.invalid/labirynt.msi"
echo >>README.md
refused "a change not committed" "not committed" "$version"
git checkout -q README.md
git tag "v$version"
refused "a tag there already" "is there already" "$version"
git tag -d "v$version" >/dev/null
mkdir "$into"
refused "a folder there already" "is there already" "$version"
rmdir "$into"

# A release whose program does not build: it stops after the release
# commit and its tag, made in the clone alone; the checkout is as it was.
printf '#error "does not build"\n' >>src/main.cpp
git commit -qam "A change that does not build"
before=$(state)
release "$version" --into "$into" && { cat "$work/out" >&2 && fail "a release that does not build was made"; }
grep -q 'does not build' "$work/out" || { cat "$work/out" >&2 && fail "the release did not stop at the build"; }
grep -q "release: stopped: nothing of v$version is in $work/checkout, which is as it was" "$work/out" ||
	{ cat "$work/out" >&2 && fail "the stopped release does not say that the checkout is as it was"; }
[ "$(state)" = "$before" ] || {
	diff <(echo "$before") <(state) >&2
	fail "the release that stopped changed the checkout"
}
made=$(git -C "$into" rev-parse "v$version") || fail "the clone holds no tag v$version"
[[ $(git -C "$into" log -1 --format=%s "$made") = "Release $version" &&
	$(git -C "$into" rev-parse "$made^") = "$(git rev-parse HEAD)" ]] ||
	fail "the clone's v$version is not a release commit on top of the checkout's HEAD"
[ "$(git -C "$into" log -1 --format='%an <%ae>' "$made")" = "A Releaser <>" ] ||
	fail "the release commit is not the release maker's: $(git -C "$into" log -1 --format='%an <%ae>' "$made")"
! git cat-file -e "$made" 2>/dev/null || fail "the release commit reached the checkout's objects"
echo "ok: a release that does not build stopped with the checkout as it was; the clone has v$version"
git reset -q --hard HEAD^
rm -rf "$into"

# The next version, opened on a checkout where a release was made.
{ bash packaging/changelog.sh release "$version" >/dev/null && git commit -qam "Release $version"; } ||
	fail "making the checkout a released one"
before=$(git rev-parse HEAD)
refused "a release again" '## Unreleased' "${version%.*}.$((${version##*.} + 1))"
release --open "${version%.*}.$((${version##*.} + 1))" || { cat "$work/out" >&2 && fail "--open"; }
cat "$work/out"
[[ $(git rev-parse HEAD^) = "$before" && -z $(git status --porcelain) ]] ||
	fail "--open did not commit on top of the release"
labirynt_changelog CHANGELOG.md || fail "--open left CHANGELOG.md out of form"
[ "$labirynt_version" = "$version+dev" ] ||
	fail "--open did not open CHANGELOG.md after $version: it is at $labirynt_version"
debian=$(dpkg-parsechangelog -l debian/changelog -S Version)
dpkg --compare-versions "$debian" gt "$version" || fail "after --open, debian/changelog is at $debian"
echo "ok: opened: CHANGELOG.md at ## Unreleased, debian/changelog at $debian"
