#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes, each for a bounded time from its committed seed corpus:
# codeprint's normalizers against the walk of its table and the reference
# rules (codeprint_fuzz), codeprintsum's reading of lists
# (checksum_line_fuzz), the token lexer of --tokens, whole and in pieces
# (token_lexer_fuzz), git-reformats' reading of lists of commits
# (ignore_list_fuzz), and git-code-blame's reading of -L's and of commit
# objects (code_blame_fuzz).
# Usage: ci/fuzz.sh [SECONDS [TARGET...]]   (60 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(codeprint_fuzz checksum_line_fuzz token_lexer_fuzz ignore_list_fuzz code_blame_fuzz)

# The runtime of the default clang, whichever version that is on this release.
bash scripts/setup.sh clang libclang-rt-dev
kit_quietly cmake --preset fuzz
cmake --build --preset fuzz --target "${targets[@]}"

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
# New inputs go to a scratch folder and the inputs that fail (crash-*, ...)
# to build/fuzz/artifacts; the seed corpora and the sample sources are only
# read. A failing input worth keeping belongs in its target's corpus, which
# the test suite replays.
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
# The targets fuzz side by side, and each one's output is shown when it
# ends.
pids=()
for target in "${targets[@]}"; do
    case $target in
    codeprint_fuzz) seeds=(fuzz/codeprint_corpus samples) dictionary=fuzz/codeprint.dict ;;
    checksum_line_fuzz) seeds=(fuzz/checksum_line_corpus) dictionary=fuzz/checksum_line.dict ;;
    token_lexer_fuzz) seeds=(fuzz/token_lexer_corpus) dictionary=fuzz/token_lexer.dict ;;
    ignore_list_fuzz) seeds=(fuzz/ignore_list_corpus) dictionary=fuzz/ignore_list.dict ;;
    code_blame_fuzz) seeds=(fuzz/code_blame_corpus) dictionary=fuzz/code_blame.dict ;;
    *) echo "fuzz: unknown target '$target'" >&2; exit 1 ;;
    esac
    mkdir -p "$found/$target"
    build/fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 -dict="$dictionary" \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$found/$target" "${seeds[@]}" \
        > "$found/$target.log" 2>&1 &
    pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    echo "== fuzz: $target for $seconds s"
    cat "$found/$target.log"
    [ "$status" -eq 0 ] || failed+=("$target (status $status)")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]}; the inputs are in $artifacts" >&2
    exit 1
fi
