#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes codeprint's fast normalizer against the walk of its table for a
# bounded time, starting from the committed seed corpus.
# Usage: scripts/fuzz.sh [seconds]   (60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
seconds=${1:-60}

# The runtime of the default clang, whichever version that is on this release.
bash scripts/setup.sh clang libclang-rt-dev
kit_quietly cmake --preset fuzz
cmake --build --preset fuzz --target codeprint_fuzz

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
# New inputs go to a scratch folder and the inputs that fail (crash-*, ...)
# to build/fuzz/artifacts; the seed corpus and the sample sources are only
# read. A failing input worth keeping belongs in fuzz/corpus, which the test
# suite replays.
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
build/fuzz/fuzz/codeprint_fuzz -max_total_time="$seconds" -max_len=4096 \
    -dict=fuzz/codeprint.dict -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$found" fuzz/corpus samples
