#!/bin/bash
# Runs the commands of BUILDING.md's "Making a release" as a reader pastes
# them, word for word, in a scratch clone of SOURCE, a git checkout, with
# stand-ins for the release workflows and the rebuild check, whose own
# checks run elsewhere; the rest (both changelogs, the commits, the tag,
# the clone) is real.  Then the tagged clone is configured, and every text
# that configure and the guides make names the new version alone, and the
# manual pages its date: the version is stated once, in CHANGELOG.md.
#
# usage: building_md.sh release BUILDING_MD SOURCE
#        building_md.sh blocks BUILDING_MD SECTION
#   release  as above.  The paths under /tmp that the block names are taken
#            under the scratch folder instead.  Exit status 77: SOURCE is no
#            git checkout.
#   blocks   prints the command blocks of the section headed SECTION, each
#            followed by a line "#--": how every check here reads the
#            commands it runs word for word
set -u
what=$1 building=$2
here=$(cd "$(dirname "$0")" && pwd)
shift 2

# The command blocks of the section headed $1, each followed by a line
# "#--".
blocks() {
	awk -v title="## $1" '
		$0 == title { on = 1; next }
		on && /^## / { on = 0 }
		!on { next }
		/^    / { sub(/^    /, ""); print; inside = 1; next }
		inside { print "#--"; inside = 0 }
		END { if (inside) print "#--" }' "$building"
}
if [ "$what" = blocks ]; then
	blocks "$1"
	exit
fi

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-building.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
case $what in
release)
	source=$1
	git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || {
		echo "skipped: $source is not a git checkout"
		exit 77
	}
	script=$(blocks "Making a release" | awk '/^#--$/ { next } /^version=/ { on = 1 } on' |
		sed "s|/tmp/|$work/tmp/|g")
	[ -n "$script" ] || fail "BUILDING.md shows no commands that make a release"
	mkdir -p "$work/tmp"
	# A checkout between two releases, with no tags, so that any version
	# can be released in it.
	git clone -q --no-tags "$source" "$work/checkout" || fail "cannot clone $source"
	cd "$work/checkout" || exit 1
	git config user.name "A Releaser" && git config user.email releaser@example.org
	export DEBFULLNAME="A Releaser" DEBEMAIL=releaser@example.org
	if ! grep -qx '## Unreleased' CHANGELOG.md; then
		sed -i '0,/^## /s//## Unreleased\n\n- A change.\n\n&/' CHANGELOG.md
		git commit -qam "Changes after the last release"
	fi
	before=$(git rev-parse HEAD)
	# The release workflows and the rebuild check have their own tests;
	# here they leave a packages folder, as theirs do, and say that they ran.
	cat >"$work/bin/cmake" <<-EOF
		#!/bin/bash
		if [ "\$1 \$2" = "--workflow --preset" ]; then
			"$(command -v cmake)" --list-presets=workflow | grep -q "^  \"\$3\"" ||
				{ echo "cmake: no workflow preset \$3" >&2 && exit 1; }
			mkdir -p "build/\$3/packages" && echo "\$3" >"build/\$3/packages/SHA256SUMS"
			echo "workflow \$3" >>"$work/ran"
			exit 0
		fi
		exec "$(command -v cmake)" "\$@"
	EOF
	cat >"$work/bin/bash" <<-EOF
		#!$(command -v bash)
		if [ "\${1:-}" = tests/release/reproducible.sh ]; then
			[ -f "build/\$2/packages/SHA256SUMS" ] ||
				{ echo "reproducible.sh: no build/\$2/packages" >&2 && exit 2; }
			echo "rebuilt \$2" >>"$work/ran"
			exit 0
		fi
		# Signing needs the release maker's key; its own test signs.
		if [ "\${1:-}" = packaging/sign-checksums.sh ]; then
			shift 2
			for folder; do
				[ -f "\$folder/SHA256SUMS" ] || { echo "sign-checksums.sh: no \$folder" >&2 && exit 1; }
				echo "signed \$folder" >>"$work/ran"
			done
			exit 0
		fi
		exec "$(command -v bash)" "\$@"
	EOF
	chmod +x "$work/bin/cmake" "$work/bin/bash"
	echo "$script"
	PATH=$work/bin:$PATH "$(command -v bash)" -e -c "$script" >"$work/run.log" 2>&1 || {
		cat "$work/run.log" >&2
		fail "the commands that make a release"
	}
	cat "$work/ran"
	version=$(sed -n 's/^version=//p' <<<"$script")
	tag=$(git tag --list "v$version")
	[ -n "$tag" ] || fail "no tag v$version"
	git show "v$version:CHANGELOG.md" | sed -n '3p' | grep -qx "## $version ([0-9-]*)" ||
		fail "the tagged CHANGELOG.md does not start with the release's heading"
	[ "$(git rev-parse "v$version^")" = "$before" ] || fail "the tag is not on the release commit"
	[ "$(sed -n 3p CHANGELOG.md)" = "## Unreleased" ] &&
		[ "$(grep -m 1 '^## [0-9]' CHANGELOG.md)" = "$(git show "v$version:CHANGELOG.md" | sed -n 3p)" ] ||
		fail "after the release, CHANGELOG.md does not open the next version above it"
	[ "$(git -C "$work/tmp/labirynt-$version" rev-parse HEAD)" = "$(git rev-parse "v$version")" ] ||
		fail "the release was not made in a clone of its tag"
	for workflow in $(cmake --list-presets=workflow | sed -n 's/^  "\(release[^"]*\)".*/\1/p'); do
		grep -qx "workflow $workflow" "$work/ran" || fail "the release workflow $workflow did not run"
		grep -qx "rebuilt $workflow" "$work/ran" || fail "the release $workflow was not rebuilt"
		# Signed once its packages are final: after the rebuild check.
		grep -qx "signed build/$workflow/packages" "$work/ran" ||
			fail "the SHA256SUMS of $workflow were not signed"
		[ "$(grep -nx "signed build/$workflow/packages" "$work/ran" | cut -d: -f1)" -gt \
			"$(grep -nx "rebuilt $workflow" "$work/ran" | cut -d: -f1)" ] ||
			fail "the SHA256SUMS of $workflow were signed before the rebuild check"
	done
	echo "ok: released v$version on the release commit, in a clone of its tag; the next version open"
	# Both changelogs agree, at the tag and after it.
	clone=$work/tmp/labirynt-$version
	for tree in "$clone" "$work/checkout"; do
		bash "$source/tests/package/debian_changelog.sh" "$tree" >/dev/null || exit 1
	done
	[ "$(dpkg-parsechangelog -l "$clone/debian/changelog" -S Version)" = "$version-1" ] ||
		fail "the tag's debian/changelog is not at $version-1"
	[ "$(dpkg-parsechangelog -l debian/changelog -S Version)" = "$version+dev-1" ] ||
		fail "after the release, debian/changelog is not at $version+dev-1"
	echo "ok: debian/changelog at $version-1 on the tag, $version+dev-1 after it"
	# What configure and the guides make of the tag names it alone.
	date=$(git show "v$version:CHANGELOG.md" | sed -n "s/^## $version (\(.*\))\$/\1/p")
	cmake -S "$clone" -B "$work/configured" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 &&
		cmake --build "$work/configured" --target guides >>"$work/configure.log" 2>&1 ||
		{ cat "$work/configure.log" >&2; fail "configuring the tag"; }
	mkdir "$work/texts"
	cp "$work/configured"/{pack.conf,labirynt.1,labirynt.pl.1} "$work/configured"/guides/* "$work/texts/"
	grep -qx "version=$version" "$work/texts/pack.conf" || fail "pack.conf is not at $version"
	bash "$here/check.sh" texts "$work/texts" "$version" "$date" || exit 1
	;;
*) fail "unknown check $what" ;;
esac
