#!/bin/bash
# What debian/control builds with, for each kind of release, is among the
# packages BUILDING.md's table says to install for that release workflow:
# one list, told twice, and this keeps the two the same.  debhelper-compat
# is debhelper's.
#
# usage: build_depends.sh CONTROL BUILDING_MD
set -u
control=$1 building=$2
status=0

# The packages Build-Depends names under the build profiles $1, one a line.
build_depends() {
	PROFILES=$1 perl -MDpkg::Control -MDpkg::Deps -e '
		my $c = Dpkg::Control->new(type => CTRL_INFO_SRC);
		$c->load($ARGV[0]) or exit 1;
		my $deps = deps_parse($c->{"Build-Depends"}, build_dep => 1, reduce_restrictions => 1,
			build_profiles => [split / /, $ENV{PROFILES}]) or exit 1;
		deps_iterate($deps, sub { print $_[0]->{package}, "\n"; 1 });
	' "$control" | sed 's/^debhelper-compat$/debhelper/'
}

# Each release workflow, and the profile its packing builds under.
for row in release: release-windows:pkg.labirynt.win64 release-arm64:pkg.labirynt.arm64 \
	release-arm32:pkg.labirynt.arm32; do
	workflow=${row%%:*} profiles=${row#*:}
	# A package of another architecture (libstdc++6:arm64) is the same
	# package to debian/control, whose cross build means the target's.
	table=$(sed -n "s/^| \`$workflow\` | \`\\([^\`]*\\)\` |\$/\\1/p" "$building" | sed 's/:[a-z0-9]*//g')
	[ -n "$table" ] || { echo "FAIL: BUILDING.md has no row for $workflow" >&2 && exit 1; }
	needed=$(build_depends "$profiles") || { echo "FAIL: cannot read $control" >&2 && exit 1; }
	[ -n "$needed" ] || { echo "FAIL: $control names no Build-Depends" >&2 && exit 1; }
	for package in $needed; do
		if [[ " $table " == *" $package "* ]]; then
			echo "ok: $workflow installs $package"
		else
			echo "FAIL: debian/control builds $workflow with $package; BUILDING.md's row does not install it" >&2
			status=1
		fi
	done
done
exit $status
