#!/bin/bash
# Packing settings are data: a maintainer with quotes, a dollar and a
# backslash reaches the Debian package unchanged, from the CMake setting
# through pack.conf.  A CHANGELOG section that is not a release stays out of
# the package's changelog, and a CHANGELOG whose newest release is not the
# package's version stops the packing.
#
# usage: settings.sh SOURCE GENERATOR PACK_CONF
set -u
source=$1 generator=$2 conf=$3
maintainer='Jan O'"'"'Brien "Kuba" $HOME \n <jan@example.org>'

fail() {
	echo "FAIL: $*" >&2
	exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-settings.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# CMake writes the value as it stands.
cmake -S "$source" -B "$work/configured" -G "$generator" -DBUILD_TESTING=OFF \
	-DLABIRYNT_MAINTAINER="$maintainer" >"$work/configure.log" 2>&1 ||
	{ cat "$work/configure.log" >&2; fail "configure"; }
written=$(sed -n 's/^maintainer=//p' "$work/configured/pack.conf")
[ "$written" = "$maintainer" ] || fail "pack.conf holds '$written'"

# The packing passes it on, with a CHANGELOG that has unreleased changes.
version=$(sed -n 's/^version=//p' "$conf")
{
	printf '## Unreleased\n\n- Not in any package yet.\n\n'
	cat "$source/CHANGELOG.md"
} | sed '1,/^# /{/^# /d}' >"$work/CHANGELOG.md"
sed -e "s|^maintainer=.*|maintainer=$(sed 's/[\\&|]/\\&/g' <<<"$maintainer")|" \
	-e "s|^changelog=.*|changelog=$work/CHANGELOG.md|" "$conf" >"$work/pack.conf"
bash "$source/packaging/pack.sh" "$work/pack.conf" "$work/out" >"$work/pack.log" 2>&1 ||
	{ cat "$work/pack.log" >&2; fail "pack.sh"; }
deb=$(ls "$work"/out/*.deb)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
	fail "the package's Maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/labirynt/changelog.gz |
	gunzip >"$work/changelog"
dpkg-parsechangelog -l "$work/changelog" >"$work/parsed" || fail "dpkg-parsechangelog"
grep -qx "Version: $version" "$work/parsed" || fail "the newest entry is not $version"
grep -qxF "Maintainer: $maintainer" "$work/parsed" || fail "the changelog's maintainer differs"
! grep -q -e '(Unreleased)' -e 'Not in any package' "$work/changelog" ||
	fail "the unreleased section is in the package's changelog"
echo "ok: maintainer $maintainer; unreleased section left out"

# A CHANGELOG without an entry for this version.
sed -i "s/^## $version /## 0.0.1 /" "$work/CHANGELOG.md"
if bash "$source/packaging/pack.sh" "$work/pack.conf" "$work/out" >"$work/pack.log" 2>&1; then
	fail "packed although CHANGELOG.md has no entry for $version"
fi
grep -q "the newest release is 0.0.1, the package $version" "$work/pack.log" ||
	{ cat "$work/pack.log" >&2; fail "no message naming the versions"; }
echo "ok: refused a CHANGELOG without $version"
