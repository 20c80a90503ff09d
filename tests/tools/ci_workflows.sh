#!/bin/bash
# .ci/run runs every release workflow of CMakePresets.json with no list of
# its own: in a scratch copy of the two files and packaging/lib.sh, a
# release workflow added to the presets, however its fields are ordered,
# is listed by `.ci/run --list` with the profiles its target needs, as
# cmake reads it, and the other workflows stay as they were.
#
# usage: ci_workflows.sh SOURCE
set -u
source=$1

# shellcheck source=packaging/lib.sh
. "$(dirname "$0")/../../packaging/lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-ci.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

steps='[{"type": "configure", "name": "release"}, {"type": "build", "name": "release"}, {"type": "test", "name": "release"}]'
# case|the workflow preset added
cases=(
	"as written|{\"name\": \"release-dummy\", \"steps\": $steps},"
	"steps first|{\"steps\": $steps, \"name\": \"release-dummy\"},"
)
# The workflows as .ci/run lists them, as they stand.
(cd "$source" && bash .ci/run --list) >"$work/listed" 2>&1 || { cat "$work/listed" >&2 && fail ".ci/run --list"; }
cat "$work/listed"
for workflow in $(cd "$source" && cmake --list-presets=workflow | sed -n 's/^  "\(release[^"]*\)".*/\1/p'); do
	grep -q "^$workflow: " "$work/listed" || fail ".ci/run does not run the release workflow $workflow"
done
for entry in "${cases[@]}"; do
	IFS='|' read -r name preset <<<"$entry"
	tree=$work/$name
	mkdir -p "$tree/.ci" "$tree/packaging"
	cp "$source/.ci/run" "$tree/.ci/run"
	cp "$source/packaging/lib.sh" "$tree/packaging/lib.sh"
	# The new preset first among the workflows.
	awk -v preset="$preset" '{ print } /"workflowPresets": *\[/ { print "    " preset }' \
		"$source/CMakePresets.json" >"$tree/CMakePresets.json"
	(cd "$tree" && cmake --list-presets=workflow) | grep -q '"release-dummy"' ||
		fail "$name: cmake does not see the added preset"
	(cd "$tree" && bash .ci/run --list) >"$work/out" 2>&1 || { cat "$work/out" >&2 && fail "$name: .ci/run --list failed"; }
	grep -qx 'release-dummy: pkg.labirynt.release,pkg.labirynt.dummy' "$work/out" ||
		{ cat "$work/out" >&2 && fail "$name: .ci/run does not run release-dummy with its profile"; }
	[ "$(grep -v '^release-dummy: ' "$work/out")" = "$(cat "$work/listed")" ] ||
		fail "$name: the other workflows changed"
	echo "ok: $name: runs $(grep '^release-dummy: ' "$work/out")"
done
