#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures git code-blame over a history of real sources that it builds
# once (build/bench/code-blame/history, kept for the next run):
#  - three large files, a C header (elf.h), a C++ one (libstdc++'s
#    stl_algo.h) and the kit's largest C++ source, then COMMITS commits
#    (3000 by default) by four authors: lines added, changed, renamed and
#    removed, functions and comments added, clang-format runs in seven
#    styles, reformats mixed with edits, and commits of a text file that
#    leave the sources alone;
#  - for each file, git code-blame against git blame, git blame -w, and
#    git blame --ignore-revs-file with the list that git reformats writes
#    for the history: the median wall time over alternating runs, and the
#    peak memory of each with its git children (sampled as they run);
#  - that every line of each output has a commit, how many lines each
#    puts on a commit that git reformats lists (one that mixed a reformat
#    with edits is not listed), and on how many git code-blame and git
#    blame --ignore-revs agree;
#  - the peak memory of git code-blame at a quarter of the history and at
#    its end: its own follows the file's size, not the history's length.
# Given another build of git-code-blame (main's, say), it times that one
# in turn with the others and says whether its output is the same. Given a
# repository and files in it, it times the same on them instead, with the
# list that git reformats writes for those files' history.
# Usage: bench/git_code_blame.sh [ROUNDS] [--commits N] [--against PROGRAM] [--repository DIR FILE...]
#   ROUNDS: 5 by default, at least 3
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=5
commits=3000
given=""
other=""
while [ $# -gt 0 ]; do
    case $1 in
    --commits) commits=$2; shift 2 ;;
    --against) other=$(realpath "$2"); shift 2 ;;
    --repository) given=$2; shift 2; break ;;
    *) rounds=$1; shift ;;
    esac
done
[ "$rounds" -ge 3 ] || { echo "bench: at least 3 rounds" >&2; exit 1; }
[ -z "$given" ] || [ $# -gt 0 ] || { echo "bench: --repository takes a folder and files in it" >&2; exit 1; }
[ -z "$given" ] || given=$(realpath "$given")
given_files=("$@")

bash scripts/setup.sh time procps util-linux clang-format
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target git-code-blame git-reformats
bin=$PWD/build/release
codeblame=$bin/git-code-blame/git-code-blame
reformats=$bin/git-reformats/git-reformats

work=$PWD/build/bench/code-blame
repo=$work/history
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.com

# The sources, as the history names them; each is given its commits in turn.
sources() {
    echo /usr/include/elf.h
    find /usr/include/c++ -path '*/bits/stl_algo.h' | sort -V | tail -n 1
    find "$PWD" -path "$PWD/build" -prune -o -type f -name '*.cpp' -printf '%s %p\n' | sort -k1,1n -k2 | tail -n 1 |
        cut -d' ' -f2
}
authors=("Ada Lovelace" "Brian Kernighan" "Grace Hopper" "Ken Thompson")
styles=(LLVM GNU Google Mozilla WebKit Chromium Microsoft)

# A number from 0 to 2^31 that stands for commit N and a purpose, so that
# the history is the same on every run.
pick() { echo $(( ($1 * 2654435761 + $2 * 40503) % 2147483647 )); }

commit_at() {
    local n=$1 subject=$2 author=${authors[$(( $(pick "$1" 7) % ${#authors[@]} ))]}
    GIT_AUTHOR_NAME=$author GIT_AUTHOR_EMAIL="${author%% *}@example.com" \
        GIT_AUTHOR_DATE="$((1798761600 + 60 * n)) +0000" GIT_COMMITTER_DATE="$((1798761600 + 60 * n)) +0000" \
        git -C "$repo" commit -q -m "$subject"
}

# edit FILE KIND LINE TAG: one edit of a programmer's, at the first line
# from LINE where it fits, so that brackets stay balanced and no comment
# or macro is cut (clang-format takes seconds on a file that is not):
# add and remove a statement, add a function after one, add a comment
# line, change a word, rename a name wherever it stands. Where no line
# fits, a declaration is added at the end.
edit() {
    local file=$1 kind=$2 at=$3 tag=$4 word
    if [ "$kind" = rename ]; then
        word=$(awk -v at="$at" 'NR >= at && $1 !~ /^#/ {
                for (i = 1; i <= NF; i++)
                    if (match($i, /^[A-Za-z_][A-Za-z0-9_]+/) && RLENGTH >= 5 &&
                        substr($i, 1, RLENGTH) !~ /^(define|include|ifndef|endif|typedef|struct|const|return|static|inline|template|typename|unsigned|extern|while|class|switch|default|public|private|namespace|virtual|operator|sizeof|double|signed|union|constexpr|noexcept|explicit|decltype|friend|protected|volatile|register)$/) {
                        print substr($i, 1, RLENGTH); exit
                    }
            }' "$file")
        if [ -n "$word" ]; then
            sed -E -i "s/\\b$word\\b/${word}_$tag/g" "$file"
            return
        fi
        kind=add
    fi
    awk -v kind="$kind" -v at="$at" -v tag="$tag" '
        function count(text, ch,   n, i) { n = 0; for (i = 1; i <= length(text); i++) n += substr(text, i, 1) == ch; return n }
        function balanced(text) {
            return count(text, "(") == count(text, ")") && count(text, "{") == count(text, "}") && count(text, "[") == count(text, "]")
        }
        {
            line = $0
            sub(/[ \t]+$/, "", line)
            indent = $0
            sub(/[^ \t].*$/, "", indent)
            code = !inComment && !continued && line !~ /^[ \t]*#/ && index(line, "/*") == 0 && index(line, "*/") == 0 && index(line, "//") == 0
            before = depth
            depth += count(line, "{") - count(line, "}")
            fits = 0
            if (!done && NR >= at) {
                if (kind == "add" || kind == "remove")
                    fits = code && before >= 1 && line ~ /;$/ && (kind == "add" || balanced(line))
                else if (kind == "function")
                    fits = code && line ~ /}$/ && depth <= 1 && depth < before
                else if (kind == "comment")
                    fits = !inComment && !continued
                else if (kind == "change")
                    fits = !continued && line !~ /^[ \t]*#/ && line ~ /[A-Za-z_]/
            }
            if (fits) {
                done = 1
                if (kind == "comment")
                    print indent "// Kept as it was in change " tag ", for the callers that need it."
                if (kind == "change" && match($0, /[A-Za-z_][A-Za-z0-9_]*/))
                    $0 = substr($0, 1, RSTART + RLENGTH - 1) "_" tag substr($0, RSTART + RLENGTH)
            }
            if (!(fits && kind == "remove"))
                print
            if (fits && kind == "add")
                print indent "int kit_bench_" tag " = " tag " * (int) sizeof(long);"
            if (fits && kind == "function") {
                print ""
                print indent "static int kit_bench_step" tag "(int count, const char *name)"
                print indent "{"
                print indent "  if (name == 0 || count < " tag ")"
                print indent "    return -1;"
                print indent "  return count * " tag " + name[0];"
                print indent "}"
            }
            # Where a block comment is open at the line end, roughly:
            # strings and line comments holding /* are rare enough.
            rest = line
            while (rest != "") {
                if (inComment) {
                    if (!(i = index(rest, "*/"))) break
                    inComment = 0; rest = substr(rest, i + 2)
                } else {
                    if (!(i = index(rest, "/*"))) break
                    inComment = 1; rest = substr(rest, i + 2)
                }
            }
            continued = line ~ /\\$/
        }
        END { if (!done) print "int kit_bench_" tag ";" }' "$file" > "$work/edited"
    cat "$work/edited" > "$file"
}

# A commit of one source: mostly edits, a fifth reformats in one style or
# another, a tenth both. A reformat into the style that the file already
# has is an edit instead.
change_source() {
    local i=$1 f=$2 h lines kinds=(add change change remove function comment rename)
    h=$(pick "$i" 1)
    lines=$(wc -l < "$repo/$f")
    local at=$(( 1 + h % lines )) kind=${kinds[$(( $(pick "$i" 2) % ${#kinds[@]} ))]}
    local style=${styles[$(( $(pick "$i" 3) % ${#styles[@]} ))]} subject
    case $(( $(pick "$i" 4) % 10 )) in
    [0-6])
        edit "$repo/$f" "$kind" "$at" "$i"
        subject="Edit $f: $kind at line $at" ;;
    [78])
        clang-format -style="$style" -i "$repo/$f"
        subject="Reformat $f in the $style style" ;;
    9)
        clang-format -style="$style" -i "$repo/$f"
        edit "$repo/$f" "$kind" "$at" "$i"
        subject="Reformat $f in the $style style, and $kind at line $at" ;;
    esac
    if git -C "$repo" diff --quiet -- "$f"; then
        edit "$repo/$f" "$kind" "$at" "$i"
        subject="Edit $f: $kind at line $at"
    fi
    git -C "$repo" add "$f"
    commit_at "$i" "$subject"
}

build_history() {
    rm -rf "$repo"
    mkdir -p "$repo/src"
    git init -q -b main "$repo"
    local f
    while read -r f; do
        [ -f "$f" ] || { echo "bench: no $f here" >&2; return 1; }
        cp "$f" "$repo/src/${f##*/}"
    done < <(sources)
    echo "Notes on the sources." > "$repo/NOTES"
    git -C "$repo" add -A
    commit_at 0 "Start"
    local changed
    mapfile -t changed < <(git -C "$repo" ls-files src)
    local i count=$(( ${#changed[@]} + 1 ))
    for ((i = 1; i <= commits; i++)); do
        if [ $((i % count)) -eq 0 ]; then
            echo "Note $i." >> "$repo/NOTES"
            git -C "$repo" add NOTES
            commit_at "$i" "Note $i"
        else
            change_source "$i" "${changed[$((i % count - 1))]}"
        fi
    done
    echo "$commits" > "$work/history.commits"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N); awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'; }

# peak_kib COMMAND...: the peak resident size (VmHWM) of COMMAND, then
# that of COMMAND and every process that it starts, side by side (git
# code-blame's git log and git cat-file run beside it): the most that
# their sizes (VmRSS) came to at once, sampled every 10 ms in a session of
# their own, and never less than COMMAND's own peak.
peak_kib() {
    local leader pid key value rest state own=0 sum all=0
    setsid "$@" > /dev/null &
    leader=$!
    for (( ; ; )); do
        # Gone, or a zombie: it has ended.
        { read -r _ _ state rest < "/proc/$leader/stat"; } 2> /dev/null || break
        [ "$state" != Z ] || break
        sum=0
        for pid in $(pgrep -s "$leader"); do
            while read -r key value rest; do
                case $key in
                VmHWM:) [ "$pid" != "$leader" ] || own=$value ;;
                VmRSS:) sum=$((sum + value)); break ;;
                esac
            done 2> /dev/null < "/proc/$pid/status" || true
        done
        [ "$sum" -le "$all" ] || all=$sum
        sleep 0.01
    done
    wait "$leader" || { echo "bench: failed: $*" >&2; return 1; }
    [ "$own" -le "$all" ] || all=$own
    echo "$own $all"
}

# The commit of each line that a blame of --line-porcelain writes: the
# headers, whose first word is an object name (lines of the file start
# with a tab).
line_commits() { awk '/^[0-9a-f]/ && length($1) >= 40 && $2 ~ /^[0-9]+$/ { print $1 }'; }

names=("git code-blame" "git blame" "git blame -w" "git blame --ignore-revs")
[ -z "$other" ] || names+=("the other build")

# tool I LIST: sets `run` to the command of the Ith of `names`, LIST the
# reformats that the last one looks past.
tool() {
    case $1 in
    0) run=("$codeblame") ;;
    1) run=(git blame) ;;
    2) run=(git blame -w) ;;
    3) run=(git blame --ignore-revs-file="$2") ;;
    4) run=("$other") ;;
    esac
}

# blame_one LIST FILE: the table of one file, in the repository of the
# current folder, with the reformats that LIST names.
blame_one() {
    local list=$1 file=$2 i r run touched lines
    touched=$(git rev-list --count HEAD -- "$file")
    lines=$(wc -l < "$file")
    echo
    echo "$file: $lines lines, $(wc -c < "$file") bytes, $touched commits change it"
    # What each says, once: a commit on every line, and how many lines it
    # puts on a listed reformat.
    local reformat_lines=()
    for i in "${!names[@]}"; do
        tool "$i" "$list"
        "${run[@]}" --line-porcelain -- "$file" | line_commits > "$work/commits.$i"
        [ "$(wc -l < "$work/commits.$i")" -eq "$lines" ] ||
            { echo "bench: ${names[$i]} gave $(wc -l < "$work/commits.$i") lines of $lines" >&2; exit 1; }
        reformat_lines[i]=$(awk '{ print $1 }' "$list" | grep -F -x -c -f - "$work/commits.$i" || true)
    done
    local times=()
    for ((r = 0; r < rounds; r++)); do
        for i in "${!names[@]}"; do
            tool "$i" "$list"
            times[i]+="$(seconds "${run[@]}" -- "$file")"$'\n'
        done
    done
    local wall=()
    for i in "${!names[@]}"; do
        wall[i]=$(printf '%s' "${times[$i]}" | median)
    done
    printf '%-26s %12s %12s %14s %18s\n' "" "median wall" "vs git blame" "peak KiB, all" "lines on reformats"
    local peaks
    for i in "${!names[@]}"; do
        tool "$i" "$list"
        peaks=$(peak_kib "${run[@]}" -- "$file")
        printf '%-26s %10.3f s %11.2fx %14s %18s\n' "${names[$i]}" "${wall[$i]}" \
            "$(awk -v a="${wall[$i]}" -v b="${wall[1]}" 'BEGIN { print a / b }')" "${peaks#* }" "${reformat_lines[$i]}"
        [ "$i" -ne 0 ] || echo "  of which git code-blame's own: ${peaks%% *} KiB"
    done
    awk -v o="${wall[0]}" -v g="${wall[1]}" -v w="${wall[2]}" 'BEGIN {
        printf "git code-blame: %.2f of git blame'"'"'s time, %.2f of git blame -w'"'"'s (target at most 1)\n", o / g, o / w
    }'
    if [ -n "$other" ]; then
        "$codeblame" --line-porcelain -- "$file" > "$work/ours"
        "$other" --line-porcelain -- "$file" > "$work/theirs"
        cmp -s "$work/ours" "$work/theirs" && echo "the other build's output: the same" ||
            echo "the other build's output: not the same"
    fi
    echo "lines on the same commit as git blame --ignore-revs: $(paste -d' ' "$work/commits.0" "$work/commits.3" | awk '$1 == $2' | wc -l) of $lines"
}

mkdir -p "$work"
if [ -n "$given" ]; then
    cd "$given"
    "$reformats" -- "${given_files[@]}" > "$work/given.reformats"
    echo "$given: $(git rev-list --count HEAD) commits; git reformats lists $(wc -l < "$work/given.reformats") reformats of these files"
    for file in "${given_files[@]}"; do
        blame_one "$work/given.reformats" "$file"
    done
    exit 0
fi

if [ "$(cat "$work/history.commits" 2>/dev/null)" != "$commits" ]; then
    echo "bench: building a history of $commits commits (once)" >&2
    build_history
fi
cd "$repo"
total=$(git rev-list --count HEAD)
"$reformats" > "$work/reformats"
echo "history: $total commits, $(du -sh .git | cut -f1) in .git; git reformats lists $(wc -l < "$work/reformats") reformats"
mapfile -t files < <(git ls-files src)
for file in "${files[@]}"; do
    blame_one "$work/reformats" "$file"
done

# Memory at a quarter of the history and at its end: the versions are
# read one after another, so that git code-blame's own peak follows the
# file, not the commits. git cat-file's grows with the objects that it
# reads, as git blame's own does, up to git's caches of packs.
quarter=$(git rev-list HEAD | sed -n "$((total * 3 / 4))p")
echo
echo "peak KiB of git code-blame, its own and with its git children, at a quarter of the history ($((total / 4)) commits) and at its end ($total):"
printf '%-26s %10s %10s %10s   %10s %10s %10s\n' "" bytes own all bytes own all
for file in "${files[@]}"; do
    quarter_peaks=$(peak_kib "$codeblame" "$quarter" -- "$file")
    whole_peaks=$(peak_kib "$codeblame" -- "$file")
    printf '%-26s %10s %10s %10s   %10s %10s %10s\n' "${file#src/}" "$(git cat-file -s "$quarter:$file")" \
        "${quarter_peaks% *}" "${quarter_peaks#* }" "$(wc -c < "$file")" "${whole_peaks% *}" "${whole_peaks#* }"
done
