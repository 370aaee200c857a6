#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures codeprint against md5sum on the same bytes, side by side, and
# against another build of codeprint when one is given (an earlier release,
# to see that a change costs nothing):
#  - a real-source corpus: every C and C++ header under /usr/include, sorted
#    and concatenated; median wall time over alternating runs, and ratios;
#  - the same pinned to one core (taskset -c 0 for all), where codeprint
#    stays on one thread;
#  - peak resident memory of each on that corpus;
#  - the time of one run on a 4 KB file, start-up included: the median of
#    many alternating runs.
# Usage: bench/codeprint_vs_md5sum.sh [ROUNDS [OTHER_CODEPRINT]]
#   ROUNDS: 7 by default, at least 5
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=${1:-7}
other=${2:+$(realpath "$2")}
[ "$rounds" -ge 5 ] || { echo "bench: at least 5 rounds" >&2; exit 1; }

bash scripts/setup.sh time util-linux
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target codeprint
names=(codeprint md5sum)
commands=("$PWD/build/release/codeprint/codeprint" md5sum)
if [ -n "$other" ]; then
    names+=(other)
    commands+=("$other")
fi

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

# The page cache is warmed first, so that all read from memory.
for command in "${commands[@]}"; do
    "$command" < "$corpus" > /dev/null
done

# Prints the median seconds of each command on a file, in the order of
# `commands`, over `runs` runs of each taken in turn, each started after
# the given prefix (none, or taskset).
alternating_medians() {
    local file=$1 runs=$2 run i times=()
    shift 2
    for ((run = 0; run < runs; run++)); do
        for i in "${!commands[@]}"; do
            times[i]+="$(seconds_for "$file" "$@" "${commands[$i]}") "
        done
    done
    for i in "${!commands[@]}"; do
        printf '%s\n' ${times[$i]} | median
    done | paste -s -d ' '
}

read -r -a wall < <(alternating_medians "$corpus" "$rounds")
read -r -a pinned < <(alternating_medians "$corpus" "$rounds" taskset -c 0)
read -r -a small_runs < <(alternating_medians "$small" 300)
peak=()
for command in "${commands[@]}"; do
    peak+=("$(/usr/bin/time -f %M "$command" < "$corpus" 2>&1 >/dev/null | tail -n 1)")
done
ms() { awk -v s="$1" 'BEGIN { printf "%.3f", s * 1000 }'; }

echo "corpus: C and C++ headers under /usr/include, $bytes bytes; $rounds alternating runs each"
echo "4 KB: the corpus's first 4096 bytes; 300 alternating runs each"
[ -z "$other" ] || echo "other: $other"
printf '%-10s %18s %20s %16s %22s\n' "" "median wall time" "pinned to one core" "peak memory" "one run on 4 KB"
for i in "${!commands[@]}"; do
    printf '%-10s %16.3f s %18.3f s %12s KiB %19s ms\n' "${names[$i]}" "${wall[$i]}" "${pinned[$i]}" \
        "${peak[$i]}" "$(ms "${small_runs[$i]}")"
done
awk -v c="${wall[0]}" -v m="${wall[1]}" -v cp="${pinned[0]}" -v mp="${pinned[1]}" \
    -v ck="${peak[0]}" -v mk="${peak[1]}" 'BEGIN {
    printf "ratio codeprint/md5sum on the corpus: %.2f (pinned to one core: %.2f)\n", c / m, cp / mp
    printf "peak memory, codeprint minus md5sum: %+d KiB\n", ck - mk
}'
if [ -n "$other" ]; then
    awk -v c="${wall[0]}" -v o="${wall[2]}" -v cp="${pinned[0]}" -v op="${pinned[2]}" \
        -v cs="${small_runs[0]}" -v os="${small_runs[2]}" 'BEGIN {
        printf "ratio codeprint/other: corpus %.3f, pinned %.3f, 4 KB %.3f\n", c / o, cp / op, cs / os
    }'
fi
