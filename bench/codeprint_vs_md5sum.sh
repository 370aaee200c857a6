#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures codeprint against md5sum on the same bytes, side by side:
#  - a real-source corpus: every C and C++ header under /usr/include, sorted
#    and concatenated; median wall time over alternating runs, and the ratio;
#  - the same pinned to one core (taskset -c 0 for both), where codeprint
#    stays on one thread;
#  - peak resident memory of each on that corpus;
#  - the time of one run on a 4 KB file, start-up included: the median of
#    many alternating runs.
# Usage: bench/codeprint_vs_md5sum.sh [rounds]   (7 by default, at least 5)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
[ "$rounds" -ge 5 ] || { echo "bench: at least 5 rounds" >&2; exit 1; }

bash scripts/setup.sh time util-linux
cmake --preset release >/dev/null
cmake --build --preset release --target codeprint >/dev/null
codeprint=$PWD/build/release/codeprint/codeprint

work=build/bench
mkdir -p "$work"
corpus=$work/headers.txt
small=$work/4k.txt
if [ ! -s "$corpus" ]; then
    find /usr/include -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \
        -o -name '*.ipp' -o -name '*.tcc' -o -name '*.inl' \) -print0 |
        LC_ALL=C sort -z | xargs -0 cat > "$corpus"
fi
head -c 4096 "$corpus" > "$small"
bytes=$(stat -c %s "$corpus")

# Seconds that a command takes on a file, from bash's microsecond clock.
seconds_for() {
    local file=$1 start end
    shift
    start=$EPOCHREALTIME
    "$@" < "$file" > /dev/null
    end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The page cache is warmed first, so that both read from memory.
"$codeprint" < "$corpus" > /dev/null
md5sum < "$corpus" > /dev/null

# Prints the median seconds of codeprint and of md5sum on a file, over
# `runs` runs of each taken in turn, each command started after the given
# prefix (none, or taskset).
alternating_medians() {
    local file=$1 runs=$2 codeprint_runs=() md5sum_runs=() run
    shift 2
    for ((run = 0; run < runs; run++)); do
        codeprint_runs+=("$(seconds_for "$file" "$@" "$codeprint")")
        md5sum_runs+=("$(seconds_for "$file" "$@" md5sum)")
    done
    echo "$(printf '%s\n' "${codeprint_runs[@]}" | median) $(printf '%s\n' "${md5sum_runs[@]}" | median)"
}

read -r codeprint_median md5sum_median < <(alternating_medians "$corpus" "$rounds")
read -r codeprint_pinned_median md5sum_pinned_median < <(alternating_medians "$corpus" "$rounds" taskset -c 0)

peak_kib() { /usr/bin/time -f %M "$@" < "$corpus" 2>&1 >/dev/null | tail -n 1; }
codeprint_peak=$(peak_kib "$codeprint")
md5sum_peak=$(peak_kib md5sum)

read -r codeprint_small md5sum_small < <(alternating_medians "$small" 300)
ms() { awk -v s="$1" 'BEGIN { printf "%.3f", s * 1000 }'; }

echo "corpus: C and C++ headers under /usr/include, $bytes bytes; $rounds alternating runs each"
echo "4 KB: the corpus's first 4096 bytes; 300 alternating runs each"
printf '%-10s %18s %20s %16s %22s\n' "" "median wall time" "pinned to one core" "peak memory" "one run on 4 KB"
printf '%-10s %16.3f s %18.3f s %12s KiB %19s ms\n' codeprint "$codeprint_median" "$codeprint_pinned_median" \
    "$codeprint_peak" "$(ms "$codeprint_small")"
printf '%-10s %16.3f s %18.3f s %12s KiB %19s ms\n' md5sum "$md5sum_median" "$md5sum_pinned_median" \
    "$md5sum_peak" "$(ms "$md5sum_small")"
awk -v c="$codeprint_median" -v m="$md5sum_median" -v cp="$codeprint_pinned_median" -v mp="$md5sum_pinned_median" \
    -v ck="$codeprint_peak" -v mk="$md5sum_peak" 'BEGIN {
    printf "ratio codeprint/md5sum on the corpus: %.2f (pinned to one core: %.2f)\n", c / m, cp / mp
    printf "peak memory, codeprint minus md5sum: %+d KiB\n", ck - mk
}'
