#!/bin/bash
# The Debian source package as a sponsor builds it: the release folder's
# source archive becomes the upstream tarball (labirynt_X.Y.Z.orig.tar.gz),
# dpkg-source makes the .dsc from it, and sbuild builds that, tests
# included, in a clean chroot of each Debian release, which mmdebstrap
# makes from this machine's apt mirror; lintian --pedantic of that release
# reads the .dsc, the .changes and the .deb, and autopkgtest runs
# debian/tests on the built .deb in a throwaway chroot of the same release
# (unshare).  Nothing is installed into this system but the tools; no
# errors and no warnings from lintian, and every tag it shows is printed.
# Each release is built beside the others, as each build keeps one core
# busy at most; each step says how long it took.
#
# usage: tests/release/debian.sh FOLDER [SUITE...]
#   FOLDER  a release folder that holds the source archive
#           (build/release/packages)
#   SUITE   the Debian releases, by default bookworm and trixie
#
# The chroots are kept in $LABIRYNT_CHROOTS (by default
# /var/cache/labirynt/chroots) and made again when older than a week.
set -euo pipefail
folder=$(cd "${1:?usage: debian.sh FOLDER [SUITE...]}" && pwd)
shift
suites=("${@:-bookworm}")
[ $# -gt 0 ] || suites=(bookworm trixie)
chroots=${LABIRYNT_CHROOTS:-/var/cache/labirynt/chroots}
export LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
started=$SECONDS
took() { echo "debian: $1 took $((SECONDS - started)) s"; started=$SECONDS; }

# sbuild and autopkgtest, in unshare mode, build and test as root of a
# user namespace; the kernel makes none for a process inside a chroot.
if ! why=$(unshare --user --map-root-user true 2>&1); then
	fail "this system cannot make a user namespace (${why:-unshare failed}), which sbuild's and autopkgtest's unshare modes need; run it on a machine of its own, not inside a chroot"
fi

# The tools, packaging/tools.control's under pkg.labirynt.ci, where
# this system lacks them.
tools=$(labirynt_tools)
if ! grep -q '^0 upgraded, 0 newly installed' <<<"$(apt-get -s -P pkg.labirynt.ci satisfy "$tools" 2>&1)"; then
	apt-get -y --no-install-recommends -P pkg.labirynt.ci satisfy "$tools"
	took "installing the tools"
fi

# sbuild's unshare mode maps the chroot's users to subordinate ids of the
# user that runs it, root's too.
labirynt_subids "$(id -un)" | sed 's/^/debian: /'

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-debian.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# The .dsc, from the source archive as the upstream tarball.
archive=$(cd "$folder" && find . -maxdepth 1 -name '*-source.tar.gz' -printf '%f\n')
[ "$(wc -w <<<"$archive")" -eq 1 ] || fail "expected one source archive in $folder, found: $archive"
tar -xzf "$folder/$archive" -C "$work"
tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
version=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
cp "$folder/$archive" "$work/labirynt_${version%-*}.orig.tar.gz"
(cd "$tree" && dpkg-source -b .) >"$work/dpkg-source.log" 2>&1 ||
	{ cat "$work/dpkg-source.log" >&2 && fail "dpkg-source -b"; }
dsc=$work/labirynt_${version#*:}.dsc
[ -f "$dsc" ] || fail "dpkg-source made no $(basename "$dsc")"
took "dpkg-source -b (labirynt_${version%-*}.orig.tar.gz, $(basename "$dsc"))"

# The machine's Debian mirror, as apt knows it.
# shellcheck disable=SC2016 # apt's own $(FIELD), not the shell's
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
	grep -v -e security -e updates | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian/}
arch=$(dpkg --print-architecture)

mkdir -p "$chroots"
# build_on SUITE: the chroot, sbuild, lintian and autopkgtest of a release.
build_on() {
	local suite=$1 tarball making out tags distribution allowed deb
	started=$SECONDS
	tarball=$chroots/$suite-$arch.tar.zst
	# mmdebstrap picks its output format from the name, so the one being
	# made ends in .tar.zst too; anything else in the cache (a directory
	# left by an older run) is made again.
	making=$chroots/$suite-$arch.new.tar.zst
	if [ ! -f "$tarball" ] || [ -z "$(find "$tarball" -mtime -7)" ]; then
		rm -rf "$tarball" "$making"
		mmdebstrap --quiet --variant=buildd --mode=unshare --format=tar --include=ca-certificates \
			"$suite" "$making" "$mirror"
		mv "$making" "$tarball"
		took "mmdebstrap $suite"
	fi
	out=$work/$suite
	mkdir "$out"
	# sbuild builds as a user of its own inside the chroot; lintian is
	# the one of the chroot's release.
	(cd "$out" && sbuild --chroot-mode=unshare --chroot="$tarball" --dist="$suite" --arch="$arch" \
		--apt-update --no-apt-upgrade --no-apt-distupgrade --source --no-arch-all \
		--run-lintian --lintian-opts="--pedantic --display-level >=pedantic --show-overrides" \
		--no-run-piuparts --no-run-autopkgtest --nolog "$dsc") >"$out/sbuild.log" 2>&1 ||
		{ tail -n 80 "$out/sbuild.log" >&2 && fail "sbuild on $suite"; }
	grep -E '^(100% tests passed|[0-9]+% tests passed)' "$out/sbuild.log" ||
		fail "the build on $suite ran no tests"
	took "sbuild on $suite, tests included"
	# lintian's tags, as sbuild's log shows them.  A development version's
	# changes are UNRELEASED on purpose: they are never uploaded.
	grep -q '^Running lintian' "$out/sbuild.log" || fail "sbuild did not run lintian on $suite"
	tags=$(sed -n '/^Running lintian/,/^+-\{20\}/p' "$out/sbuild.log" | grep -E '^[EWIPXO]: labirynt' || true)
	echo "lintian --pedantic on $suite:"
	printf '%s\n' "${tags:-(no tags)}" | sed 's/^/    /'
	# The .changes names the release built for, not the changelog's
	# distribution: the package is built in each release's chroot to see
	# that it builds there, not to be uploaded from it.
	distribution=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Distribution)
	# Standards-Version follows the newest policy; an older release's
	# lintian knows none newer than its own.  Allowed here, not overridden
	# in debian/, where an upload to unstable would carry it unused.
	allowed="^W: labirynt changes: distribution-and-changes-mismatch $suite $distribution\$"
	allowed+="|^W: labirynt source: newer-standards-version "
	[ "$distribution" != UNRELEASED ] ||
		allowed+='|^E: labirynt changes: unreleased-changes$'
	! grep -E '^[EW]: ' <<<"$tags" | grep -qvE "$allowed" || fail "lintian on $suite: errors or warnings"
	deb=$(find "$out" -maxdepth 1 -name "labirynt_*_$arch.deb")
	[ -n "$deb" ] || fail "sbuild on $suite made no .deb"
	# autopkgtest on the .deb just built, in a chroot that is thrown away.
	# The chroot comes without package lists, which apt needs to install
	# the test's dependencies.
	autopkgtest --no-built-binaries --setup-commands='apt-get update' \
		--output-dir "$out/autopkgtest" "$deb" "$dsc" \
		-- unshare --release "$suite" --arch "$arch" --tarball "$tarball" >"$out/autopkgtest.log" 2>&1 ||
		{ tail -n 60 "$out/autopkgtest.log" >&2 && fail "autopkgtest on $suite"; }
	grep -E '^installed-program +PASS' "$out/autopkgtest.log" || fail "autopkgtest on $suite: no PASS"
	took "autopkgtest on $suite"
}
for suite in "${suites[@]}"; do
	build_on "$suite" >"$work/$suite.report" 2>&1 &
	pids+=("$!")
done
failed=''
for i in "${!suites[@]}"; do
	wait "${pids[$i]}" || failed+=" ${suites[$i]}"
	cat "$work/${suites[$i]}.report"
done
[ -z "$failed" ] || fail "the Debian package failed on$failed (above)"
echo "ok: $(basename "$dsc") built with its tests on ${suites[*]}, lintian clean, autopkgtest passed"
