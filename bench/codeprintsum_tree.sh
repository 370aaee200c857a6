#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures codeprintsum over a whole tree against md5sum and against one
# codeprint process per file, side by side in one sitting:
#  - codeprintsum --files0-from=- with its default jobs, and with -j1;
#  - xargs -0 md5sum over the same files;
#  - codeprintsum -c on the list that it made;
#  - the median wall time of each over alternating runs, the page cache
#    warm, and the peak memory of each;
#  - one codeprint process per file, once (it takes long), started from a
#    loop of this shell, as a user would without codeprintsum.
# The tree is every regular file under /usr/include, or, with --generate N,
# N files of text shaped like source, made here. Given another build of
# codeprintsum (an earlier release, say), it runs that one too, with its
# default jobs and with -j1, in turn with the others, and prints the ratios
# between the two. With --tokens, every codeprintsum run fingerprints tokens
# (codeprintsum --tokens) instead.
# Usage: bench/codeprintsum_tree.sh [ROUNDS] [--generate N] [--tree FOLDER]
#                                   [--against CODEPRINTSUM] [--tokens]
#   ROUNDS: 5 by default, at least 3
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=5
tree=/usr/include
generate=0
against=""
kind=""
while [ $# -gt 0 ]; do
    case $1 in
    --tokens) kind=--tokens; shift ;;
    --generate) generate=$2; shift 2 ;;
    --tree) tree=$2; shift 2 ;;
    --against) against=$(realpath "$2"); shift 2 ;;
    *) rounds=$1; shift ;;
    esac
done
[ "$rounds" -ge 3 ] || { echo "bench: at least 3 rounds" >&2; exit 1; }

bash scripts/setup.sh time
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target codeprint codeprintsum random-bytes
codeprint=$PWD/build/release/codeprint/codeprint
codeprintsum=$PWD/build/release/codeprintsum/codeprintsum

work=build/bench/tree
mkdir -p "$work"
if [ "$generate" -gt 0 ]; then
    tree=$work/generated
    if [ ! -d "$tree" ] || [ "$(find "$tree" -type f | wc -l)" -ne "$generate" ]; then
        rm -rf "$tree"
        mkdir -p "$tree"
        # Sizes like a tree of headers: most a few kilobytes, some large.
        for ((i = 0; i < generate; i++)); do
            size=$(( (i % 97 == 0) ? 300000 + i : 500 + (i * 7919) % 20000 ))
            mkdir -p "$tree/d$((i % 100))"
            build/release/tests/random-bytes "$i" "$size" | tr '\000-\377' 'a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\a-z /*"\n\\' > "$tree/d$((i % 100))/f$i.c"
        done
    fi
fi
list=$work/files.list0
find "$tree" -type f -print0 | LC_ALL=C sort -z > "$list"
files=$(tr -cd '\0' < "$list" | wc -c)
bytes=$(xargs -0 cat < "$list" | wc -c)
[ "$files" -gt 0 ] || { echo "bench: no files under $tree" >&2; exit 1; }
"$codeprintsum" $kind --files0-from="$list" > "$work/sums"

# The commands, each reading the list of names on standard input.
names=("codeprintsum $kind" "codeprintsum $kind -j1" "md5sum (xargs -0)" "codeprintsum $kind -c")
commands=("$codeprintsum $kind --files0-from=-" "$codeprintsum $kind -j1 --files0-from=-" "xargs -0 md5sum"
    "$codeprintsum $kind -c --quiet $work/sums")
if [ -n "$against" ]; then
    [ -x "$against" ] || { echo "bench: $against is no program" >&2; exit 1; }
    names+=("against" "against -j1")
    commands+=("$against $kind --files0-from=-" "$against $kind -j1 --files0-from=-")
fi

seconds_of() {
    local start end
    start=$EPOCHREALTIME
    sh -c "$1" < "$list" > /dev/null
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The page cache warm first.
xargs -0 cat < "$list" > /dev/null
times=()
for ((run = 0; run < rounds; run++)); do
    for i in "${!commands[@]}"; do
        times[i]+="$(seconds_of "${commands[$i]}") "
    done
done
wall=()
peak=()
for i in "${!commands[@]}"; do
    wall+=("$(printf '%s\n' ${times[$i]} | median)")
    peak+=("$( { /usr/bin/time -f %M sh -c "${commands[$i]}" < "$list" > /dev/null; } 2>&1 | tail -n 1)")
done

# One codeprint process per file, once.
start=$EPOCHREALTIME
while IFS= read -r -d '' file; do
    "$codeprint" < "$file"
done < "$list" > /dev/null
per_file=$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f", e - s }')

echo "tree: $tree, $files files, $bytes bytes; $rounds alternating runs each; $(nproc) processors"
printf '%-22s %14s %12s %14s\n' "" "median wall" "files/s" "peak memory"
for i in "${!commands[@]}"; do
    printf '%-22s %12.3f s %12.0f %10s KiB\n' "${names[$i]}" "${wall[$i]}" \
        "$(awk -v f="$files" -v s="${wall[$i]}" 'BEGIN { print f / s }')" "${peak[$i]}"
done
printf '%-22s %12.3f s %12.0f %14s\n' "codeprint per file" "$per_file" \
    "$(awk -v f="$files" -v s="$per_file" 'BEGIN { print f / s }')" "(once)"
awk -v d="${wall[0]}" -v one="${wall[1]}" -v m="${wall[2]}" -v c="${wall[3]}" -v p="$per_file" \
    -v k="${peak[0]}" 'BEGIN {
    printf "codeprintsum/md5sum: default jobs %.2f (target at most 0.5), -j1 %.2f (target at most 1.0)\n", d / m, one / m
    printf "codeprint per file/codeprintsum: %.1fx (target at least 20x)\n", p / d
    printf "codeprintsum -c/codeprintsum: %.2f (target at most 1.0)\n", c / d
    printf "peak memory of codeprintsum: %d KiB (target at most 16384)\n", k
}'
if [ -n "$against" ]; then
    awk -v d="${wall[0]}" -v one="${wall[1]}" -v a="${wall[4]}" -v aone="${wall[5]}" 'BEGIN {
        printf "codeprintsum/against: default jobs %.3f, -j1 %.3f (below 1: this build is faster)\n", d / a, one / aone
    }'
fi
