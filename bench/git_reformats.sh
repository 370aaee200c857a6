#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures git-reformats over a history of real sources that it builds
# once (build/bench/reformats/history, kept for the next run):
#  - C headers of /usr/include and the kit's own sources, then COMMITS
#    commits (3000 by default): code edits, clang-format runs in two
#    styles, include sorts, commits of several files with docs among them;
#  - git reformats with its default jobs, with -j1, and with --explain;
#    with --allow=comments, whose verdicts are those of tokens alone;
#  - git log -p over the same history, which reads every change too;
#  - the loop that a user writes today, once (it takes long): for each
#    commit, git diff-tree, then git show into codeprintsum --tokens for
#    each side of each file; its verdicts must be git-reformats' own;
#  - the median wall time of each over alternating runs, and the peak
#    memory of git reformats (its git children included) over a quarter of
#    the history and over the whole, which must not grow with it;
#  - --explain on one token changed in a file of 35 MB, at -j1 and -j8:
#    its time and peak memory.
# Usage: bench/git_reformats.sh [ROUNDS] [--commits N]
#   ROUNDS: 5 by default, at least 3
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=5
commits=3000
while [ $# -gt 0 ]; do
    case $1 in
    --commits) commits=$2; shift 2 ;;
    *) rounds=$1; shift ;;
    esac
done
[ "$rounds" -ge 3 ] || { echo "bench: at least 3 rounds" >&2; exit 1; }

bash scripts/setup.sh time
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target git-reformats codeprintsum
bin=$PWD/build/release
reformats=$bin/git-reformats/git-reformats
codeprintsum=$bin/codeprintsum/codeprintsum

work=$PWD/build/bench/reformats
repo=$work/history
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.com
export GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.com

# The sources: headers of a few kilobytes to a few tens, and the kit's own.
sources() {
    find /usr/include -maxdepth 2 -type f -name '*.h' -size +2k -size -40k | sort | sed -n 1,200p
    git ls-files -- '*.cpp' '*.h' | sed "s|^|$PWD/|"
}

commit_at() {
    local n=$1 subject=$2
    GIT_AUTHOR_DATE="$((1798761600 + 60 * n)) +0000" GIT_COMMITTER_DATE="$((1798761600 + 60 * n)) +0000" \
        git -C "$repo" commit -q --allow-empty -m "$subject"
}

build_history() {
    rm -rf "$repo"
    mkdir -p "$repo/src"
    git init -q -b main "$repo"
    mapfile -t files < <(sources)
    local i=0 name
    for f in "${files[@]}"; do
        name=src/f$i.${f##*.}
        cp "$f" "$repo/$name"
        i=$((i + 1))
    done
    echo "A history of sources." > "$repo/README"
    git -C "$repo" add -A
    commit_at 0 "Start"
    mapfile -t names < <(git -C "$repo" ls-files src)
    local count=${#names[@]} f g style
    for ((i = 1; i <= commits; i++)); do
        f=${names[$(( (i * 7919) % count ))]}
        case $((i % 10)) in
        [0-5])
            printf 'int kit_bench_%d;\n' "$i" >> "$repo/$f"
            git -C "$repo" add "$f"
            commit_at "$i" "Edit $f" ;;
        [67])
            style=$([ $((i % 20)) -lt 10 ] && echo LLVM || echo GNU)
            clang-format -style="$style" -i "$repo/$f"
            git -C "$repo" add "$f"
            commit_at "$i" "Reformat $f in the $style style" ;;
        8)
            # The first two #include lines swapped, where there are two.
            awk 'BEGIN { n = 0 } /^#include/ && n < 2 { held[n++] = $0; if (n == 2) { print held[1]; print held[0] } ; next } { if (n == 1) { print held[0]; n = 3 } print }' \
                "$repo/$f" > "$work/sorted" && cat "$work/sorted" > "$repo/$f"
            git -C "$repo" add "$f"
            commit_at "$i" "Sort the includes of $f" ;;
        9)
            g=${names[$(( (i * 104729) % count ))]}
            clang-format -style=LLVM -i "$repo/$f" "$repo/$g"
            echo "Reformatted $f and $g." >> "$repo/README"
            git -C "$repo" add -A
            commit_at "$i" "Reformat $f and $g, and say so" ;;
        esac
    done
    echo "$commits" > "$work/history.commits"
}

mkdir -p "$work"
if [ "$(cat "$work/history.commits" 2>/dev/null)" != "$commits" ]; then
    echo "bench: building a history of $commits commits (once)" >&2
    build_history
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N); awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'; }

# The loop that a user writes today, with codeprintsum --tokens as the
# judge of each file; it prints the reformats as git reformats does.
naive_loop() {
    git -C "$repo" rev-list HEAD | while read -r c; do
        set -- $(git -C "$repo" rev-list --parents -n 1 "$c")
        [ $# -eq 2 ] || continue
        local reformat=1 kept=0 status path language before after
        while IFS=$'\t' read -r status path; do
            case $path in
            *.c) language=c ;;
            *.h | *.cpp) language=c++ ;;
            *) reformat=0; continue ;;
            esac
            [ "$status" = M ] || { reformat=0; continue; }
            before=$(git -C "$repo" show "$c^:$path" | "$codeprintsum" --tokens -x "$language")
            after=$(git -C "$repo" show "$c:$path" | "$codeprintsum" --tokens -x "$language")
            if [ "$before" = "$after" ]; then kept=$((kept + 1)); else reformat=0; fi
        done < <(git -C "$repo" diff-tree --no-commit-id -r --name-status "$c")
        if [ "$reformat" -eq 1 ] && [ "$kept" -gt 0 ]; then
            echo "$c # $(git -C "$repo" log -1 --format=%s "$c")"
        fi
    done
}

cd "$repo"
total=$(git rev-list --count HEAD)
echo "history: $total commits, $(git ls-files | wc -l) files at the end, $(du -sh .git | cut -f1) in .git"

"$reformats" > "$work/reformats.out"
# The loop reads tokens alone: with comments allowed, the verdicts are the
# same; without, the reformats that changed comments (clang-format's
# namespace comments among them) are no longer listed.
"$reformats" --allow=comments > "$work/tokens.out"
echo "git reformats: $(wc -l < "$work/reformats.out") reformats; $(wc -l < "$work/tokens.out") with --allow=comments"
naive_start=$(date +%s.%N)
naive_loop > "$work/naive.out"
naive=$(awk -v a="$naive_start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
if cmp -s "$work/tokens.out" "$work/naive.out"; then
    echo "the loop's verdicts: the same as git reformats --allow=comments"
else
    echo "the loop's verdicts differ from git reformats':" >&2
    diff "$work/naive.out" "$work/tokens.out" | head -n 20 >&2
    exit 1
fi

names=("git reformats" "git reformats -j1" "git reformats --explain" "git log -p")
commands=("$reformats" "$reformats -j1" "$reformats --explain" "git log -p")
declare -A times
for ((r = 0; r < rounds; r++)); do
    for i in "${!commands[@]}"; do
        times[$i]+="$(seconds sh -c "${commands[$i]}") "
    done
done
printf '%-26s %12s %12s\n' "" "median wall" "commits/s"
for i in "${!commands[@]}"; do
    wall=$(printf '%s\n' ${times[$i]} | median)
    printf '%-26s %10.3f s %12.0f\n' "${names[$i]}" "$wall" "$(awk -v n="$total" -v s="$wall" 'BEGIN { print n / s }')"
    [ "$i" -eq 0 ] && ours=$wall
    [ "$i" -eq 3 ] && logp=$wall
done
printf '%-26s %10.3f s %12.0f   (once)\n' "the loop of today" "$naive" "$(awk -v n="$total" -v s="$naive" 'BEGIN { print n / s }')"
awk -v o="$ours" -v n="$naive" -v l="$logp" 'BEGIN {
    printf "git reformats against the loop: %.1fx as fast (target at least 20x)\n", n / o
    printf "git reformats against git log -p: %.2f of its time (target at most 1)\n", o / l
}'
quarter=$(git rev-list HEAD | sed -n "$((total * 3 / 4))p")
peak_quarter=$( { /usr/bin/time -f %M "$reformats" "$quarter" > /dev/null; } 2>&1 | tail -n 1)
peak_whole=$( { /usr/bin/time -f %M "$reformats" > /dev/null; } 2>&1 | tail -n 1)
echo "peak memory of git reformats: $peak_quarter KiB over a quarter of the history, $peak_whole KiB over the whole"

# One token changed in a file of 35 MB of headers: what --explain costs to
# say where, at one job and at eight.
big=$work/big
if [ ! -d "$big/.git" ]; then
    rm -rf "$big"
    git init -q -b main "$big"
    find /usr/include -name '*.h' -type f | sort | xargs cat 2>/dev/null | head -c 36700160 > "$big/big.c" || true
    git -C "$big" add big.c
    git -C "$big" commit -q -m Start
    awk 'NR == 500000 { sub(/int/, "long") } { print }' "$big/big.c" > "$work/big.c" && mv "$work/big.c" "$big/big.c"
    git -C "$big" commit -q -am "One token"
fi
for jobs in 1 8; do
    measured=$(cd "$big" && { /usr/bin/time -f '%e %M' "$reformats" -j"$jobs" --explain HEAD^! > /dev/null; } 2>&1 | tail -n 1)
    echo "--explain of one token changed in $(du -m "$big/big.c" | cut -f1) MB, -j$jobs: ${measured%% *} s, ${measured##* } KiB"
done
