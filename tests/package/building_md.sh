#!/bin/bash
# Runs the commands of BUILDING.md's "Verifying a release" and "Making a
# release" as a reader pastes them, word for word, in a scratch folder:
# a command that no longer works there fails the release's tests.
#
# usage: building_md.sh verify BUILDING_MD WORKFLOW PACKAGES
#        building_md.sh release BUILDING_MD SOURCE
#   verify   takes the block that rebuilds WORKFLOW's release from its
#            source archive and compares it with PACKAGES, the folder the
#            release was packed into.  Its apt-get is a stand-in that
#            records what it is asked for and checks that every package
#            the record pins is installed at that very version.
#   release  runs the release's commands in a scratch clone of SOURCE, a
#            git checkout, with stand-ins for the release workflows and
#            the rebuild check, whose own tests run elsewhere; the rest
#            (CHANGELOG.md, the commits, the tag, the clone) is real.
# The paths under /tmp that the blocks name are taken under the scratch
# folder instead.  Exit status 77: nothing to run here (a rebuild inside
# this very check, or a release packed without a source archive or git).
set -u
what=$1 building=$2
shift 2

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
if [ -n "${LABIRYNT_BUILDING_MD_CHECK:-}" ]; then
	echo "skipped: this build is the one the check itself runs"
	exit 77
fi
export LABIRYNT_BUILDING_MD_CHECK=1

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-building.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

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

# The block of section $1 that holds a line matching $2, as a script whose
# /tmp paths are under the scratch folder.
block_with() {
	blocks "$1" | awk -v want="$2" '
		/^#--$/ { if (found) { printf "%s", text; exit } text = ""; next }
		{ text = text $0 "\n"; if ($0 ~ want) found = 1 }' |
		sed "s|/tmp/|$work/tmp/|g"
}

mkdir -p "$work/bin"
case $what in
verify)
	workflow=$1 packages=$2
	ls "$packages" | grep -q -- '-source\.tar\.gz$' || {
		echo "skipped: $packages holds no source archive to rebuild from"
		exit 77
	}
	script=$(block_with "Verifying a release" "--preset $workflow\$")
	[ -n "$script" ] || fail "BUILDING.md shows no commands that verify the $workflow release"
	folder=$(sed -n "s|^cd \\($work/tmp/[^ /]*\\)\$|\\1|p" <<<"$script" | head -n 1)
	[ -n "$folder" ] || fail "the commands for $workflow change to no folder under /tmp"
	mkdir -p "$folder"
	cp -p "$packages"/* "$folder/"
	# apt-get as the reader's system would answer on the system that built
	# the release: everything already there, at the pinned versions.
	cat >"$work/bin/apt-get" <<-'EOF'
		#!/bin/bash
		echo "apt-get $*" >>"$APT_LOG"
		pins=0
		for arg; do
			case $arg in
			-* | update | install) continue ;;
			*=*)
				package=${arg%%=*} version=${arg#*=}
				dpkg-query -W -f '${Version}\n' "$package" 2>/dev/null | grep -qxF -- "$version" ||
					{ echo "apt-get: $package is not installed at $version" >&2 && exit 100; }
				pins=$((pins + 1))
				;;
			*)
				dpkg-query -W -f '${Status}\n' "$arg" 2>/dev/null | grep -q 'install ok installed' ||
					{ echo "apt-get: $arg is not installed" >&2 && exit 100; }
				;;
			esac
		done
		if [[ " $* " == *" --allow-downgrades "* ]] && [ "$pins" -eq 0 ]; then
			echo "apt-get: asked to install the record's packages, and given none" >&2
			exit 100
		fi
		exit 0
	EOF
	chmod +x "$work/bin/apt-get"
	echo "$script"
	(cd "$work" && PATH=$work/bin:$PATH APT_LOG=$work/apt.log bash -e -o pipefail -c "$script") \
		>"$work/run.log" 2>&1 || {
		cat "$work/run.log" >&2
		fail "the commands that verify the $workflow release"
	}
	grep -E ': OK$|FAILED' "$work/run.log"
	grep -q ': OK$' "$work/run.log" || fail "no package was compared"
	echo "apt-get was asked: $(grep -c . "$work/apt.log") times," \
		"$(tr ' ' '\n' <"$work/apt.log" | grep -c '=') pinned packages"
	;;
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
	done
	echo "ok: released v$version on the release commit, in a clone of its tag; the next version open"
	;;
*) fail "unknown check $what" ;;
esac
