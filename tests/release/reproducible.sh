#!/bin/bash
# The rebuild check: BUILDING.md's "Verifying a release" for WORKFLOW, run
# word for word, the way a verifier runs it, on a copy of the release that
# the workflow packed, as the download.  The block builds the release again
# from its source archive, in another folder, at a later time, in the French
# locale, with git out of reach, and compares every package byte for byte.
# apt-get is a stand-in that installs nothing: it checks that the system
# already has what the block asks for, each pinned package at the record's
# version.  The record must be the same but for its Build-Date.  Then the
# block must stop, saying so, on a download with a changed package and on
# one without its source archive.
#
# usage: tests/release/reproducible.sh WORKFLOW
#   WORKFLOW  a release workflow (release, release-windows, ...), run before
#
# In an unpacked source archive, where the release workflow made no source
# archive, the tree itself is that archive's content: the check packs it.
set -euo pipefail
workflow=${1:?usage: reproducible.sh WORKFLOW}
top=$(cd "$(dirname "$0")/../.." && pwd)
building=$top/BUILDING.md
first=$top/build/$workflow/packages
locale=fr_FR.UTF-8

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
[ -f "$first/SHA256SUMS" ] ||
	fail "no build/$workflow/packages; run cmake --workflow --preset $workflow first"
grep -qix 'fr_FR.utf-\?8' <<<"$(locale -a 2>/dev/null)" ||
	fail "the check rebuilds in the locale $locale, which this system lacks; as root:" \
		"apt-get install locales, uncomment $locale in /etc/locale.gen, run locale-gen"

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The block of "Verifying a release" that builds WORKFLOW, its /tmp paths
# under the scratch folder.
script=$(awk -v title="## Verifying a release" '
		$0 == title { on = 1; next }
		on && /^## / { on = 0 }
		!on { next }
		/^    / { sub(/^    /, ""); print; inside = 1; next }
		inside { print "#--"; inside = 0 }
		END { if (inside) print "#--" }' "$building" |
	awk -v want="--preset $workflow\$" '
		done { next }
		/^#--$/ { if (found) done = 1; else text = ""; next }
		{ text = text $0 "\n"; if ($0 ~ want) found = 1 }
		END { if (found) printf "%s", text }' | sed "s|/tmp/|$work/tmp/|g")
[ -n "$script" ] || fail "BUILDING.md shows no block that verifies the $workflow release"
download=$(sed -n "s|^cd \\($work/tmp/[^ /]*\\)\$|\\1|p" <<<"$script" | head -n 1)
[ -n "$download" ] || fail "the block for $workflow changes to no folder under /tmp"

# The download: the packages as the workflow made them.
archive=$(cd "$first" && printf '%s\n' * | { grep -- '-source\.tar\.gz$' || true; })
mkdir -p "$download"
cp -p "$first"/* "$download/"
if [ -z "$archive" ]; then
	[ ! -e "$top/.git" ] || fail "$first holds no source archive"
	version=$(sed -n 's/^version=//p' "$top/build/$workflow/pack.conf")
	archive=labirynt-$version-source.tar.gz
	tar -C "$top/.." --exclude="$(basename "$top")/build" --exclude="$(basename "$top")/obj-*" --transform="s|^[^/]*|labirynt-$version|" \
		-czf "$download/$archive" "$(basename "$top")"
	(cd "$download" && sha256sum -- "$archive" >>SHA256SUMS)
	echo "source: a copy of $top, as $archive"
elif [ -n "$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
	echo "reproducible.sh: warning: uncommitted changes are not in the source archive" >&2
fi
cp -a "$download" "$work/downloaded"

# No git, whatever the system has: any use of it fails the build.
mkdir "$work/bin"
printf '#!/bin/sh\necho "git is not to be used here: $*" >&2\nexit 127\n' >"$work/bin/git"
# apt-get as the verifier's system would answer on the system that built
# the release: everything already there, at the pinned versions.
cat >"$work/bin/apt-get" <<-'EOF'
	#!/bin/bash
	echo "apt-get $*" >>"$APT_LOG"
	case $1 in
	update) exit 0 ;;
	build-dep)
		shift
		simulated=$(/usr/bin/apt-get build-dep -s "$@" 2>&1) ||
			{ echo "$simulated" >&2 && exit 100; }
		grep -q '^0 upgraded, 0 newly installed' <<<"$simulated" ||
			{ echo "apt-get: build-dep $* would install packages:" >&2 && grep '^Inst' <<<"$simulated" >&2 && exit 100; }
		exit 0
		;;
	install) shift ;;
	*) echo "apt-get: the stand-in does not $1" >&2 && exit 100 ;;
	esac
	pins=0
	for arg; do
		case $arg in
		-*) continue ;;
		*=*)
			package=${arg%%=*} version=${arg#*=}
			dpkg-query -W -f '${Version}\n' "$package" 2>/dev/null | grep -qxF -- "$version" ||
				{ echo "E: Version '$version' for '$package' was not found" >&2 && exit 100; }
			pins=$((pins + 1))
			;;
		*) echo "apt-get: $arg is not pinned" >&2 && exit 100 ;;
		esac
	done
	[ "$pins" -gt 0 ] || { echo "apt-get: asked to install the record's packages, and given none" >&2 && exit 100; }
	echo "$pins pinned packages, each installed at the record's version" >>"$APT_LOG"
EOF
chmod +x "$work/bin/git" "$work/bin/apt-get"

# Runs the block in the scratch folder; its output goes to $1.
verify() {
	(cd "$work" && unset SOURCE_DATE_EPOCH && PATH=$work/bin:$PATH APT_LOG=$work/apt.log \
		LANG=$locale LC_ALL='' LANGUAGE='' bash -c "$script") >"$1" 2>&1
}

echo "$script"
verify "$work/verify.log" || { cat "$work/verify.log" >&2; fail "the block that verifies $workflow"; }
tail -n 1 "$work/verify.log"
grep -qx "VERIFIED: .*" <(tail -n 1 "$work/verify.log") || fail "the block did not end with VERIFIED"
grep 'pinned packages' "$work/apt.log"
# The record, as written: only the time of writing may differ.
second=$(ls -d "$download"/labirynt-*/build/"$workflow"/packages)
undated() { grep -v '^Build-Date: ' "$1"; }
for file in $(cd "$second" && printf '%s\n' * | grep '\.buildinfo$'); do
	if cmp -s <(undated "$first/$file") <(undated "$second/$file"); then
		echo "identical but for Build-Date: $file"
	else
		diff "$first/$file" "$second/$file" >&2 || true
		fail "$file differs between $first and $second"
	fi
done
compared=$(grep -v -e '-source\.tar\.gz$' -e '\.buildinfo$' "$first/SHA256SUMS" | cut -c 67-)
echo "identical: ${compared//$'\n'/ }"

# It stops on a download that is not what SHA256SUMS says, and on one
# without its source archive, and says so.
expect_stop() {
	local why=$1
	rm -rf "$download" && cp -a "$work/downloaded" "$download"
	"${@:2}"
	if verify "$work/stopped.log"; then
		cat "$work/stopped.log" >&2
		fail "the block verified a download $why"
	fi
	grep -q '^NOT VERIFIED: this step failed: ' "$work/stopped.log" || {
		cat "$work/stopped.log" >&2
		fail "the block stopped on a download $why without saying so"
	}
	! grep -q '^VERIFIED' "$work/stopped.log" || fail "the block said VERIFIED on a download $why"
	echo "stopped as it should, on a download $why: $(grep '^NOT VERIFIED' "$work/stopped.log")"
}
package=$(head -n 1 <<<"$compared")
flip() {
	local byte
	byte=$(od -An -tu1 -j 100 -N 1 "$download/$package")
	printf '%b' "\\$(printf %o $((byte ^ 1)))" | dd of="$download/$package" bs=1 seek=100 conv=notrunc status=none
}
expect_stop "with one byte of $package changed" flip
expect_stop "without its source archive" rm "$download/$archive"
