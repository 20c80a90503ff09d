#!/bin/bash
# Prints how the program fares on a maze file whose first line is 1 GiB long
# with no line feed, against wc -l on the same file, and how many
# instructions one whole run on a small maze costs against head -n 10, and
# against the same program built as 1.1 was: static, but neither a PIE nor
# hardened (its start-up skips the self-relocation of a static PIE).
# Every figure is measured in this run, side by side, so that a busy machine
# slows both sides alike.
#
# usage: bench/bench.sh [RUNS]    (needs GNU time and valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

# Folders of their own: no other build's settings reach these.
cmake --preset run -B build/bench >/dev/null
cmake --build build/bench --target labirynt >/dev/null
exe=$PWD/build/bench/labirynt
cmake --preset run -B build/bench-plain -DLABIRYNT_HARDEN=OFF >/dev/null
cmake --build build/bench-plain --target labirynt >/dev/null
plain=$PWD/build/bench-plain/labirynt

work=$(mktemp -d "${TMPDIR:-/tmp}/labirynt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/big" "$work/small"
head -c $((1 << 30)) /dev/zero | tr '\0' X >"$work/big/labirynt.txt"
printf 'XXXXXXXXXXXX\nX..x.....X\nX.XX\n\nX........X\n' >"$work/small/labirynt.txt"

# peak resident KiB, then wall seconds, of one command run in a folder
measure() {
	local dir=$1 start end
	shift
	start=$EPOCHREALTIME
	(cd "$dir" && /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null)
	end=$EPOCHREALTIME
	echo "$(cat "$work/time") $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/lab" && : >"$work/wc" && : >"$work/small-mem"
for ((i = 0; i < runs; i++)); do
	measure "$work/big" "$exe" >>"$work/lab"
	measure "$work/big" wc -l labirynt.txt >>"$work/wc"
	measure "$work/small" "$exe" >>"$work/small-mem"
done

big_kib=$(cut -d' ' -f1 "$work/lab" | median)
small_kib=$(cut -d' ' -f1 "$work/small-mem" | median)
lab_s=$(cut -d' ' -f2 "$work/lab" | median)
wc_s=$(cut -d' ' -f2 "$work/wc" | median)

instructions() {
	(cd "$work/small" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) |
		sed -n 's/.*Collected : //p'
}
lab_ir=$(instructions "$exe")
plain_ir=$(instructions "$plain")
head_ir=$(instructions head -n 10 labirynt.txt)

echo "1 GiB first line, no line feed (median of $runs alternating runs):"
printf '  peak memory   labirynt %d KiB, five-line maze %d KiB, difference %d KiB (target: at most 1024)\n' \
	"$big_kib" "$small_kib" $((big_kib - small_kib))
printf '  wall time     labirynt %s s, wc -l %s s, ratio %s (target: at most 1)\n' \
	"$lab_s" "$wc_s" "$(awk -v a="$lab_s" -v b="$wc_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
echo "Five-line maze, one whole run (valgrind --tool=callgrind):"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '  instructions  labirynt (static PIE, hardened) %d, head -n 10 %d, ratio %s (target: at most 1)\n' \
	"$lab_ir" "$head_ir" "$(ratio "$lab_ir" "$head_ir")"
printf '  start-up      static as in 1.1 %d, static PIE %d, %d more, ratio %s\n' \
	"$plain_ir" "$lab_ir" $((lab_ir - plain_ir)) "$(ratio "$lab_ir" "$plain_ir")"
