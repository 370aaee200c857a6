#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compiles every source of the kit, its tests included, with the C++
# standards after the kit's own C++17, with warnings as errors, by g++ and
# by clang++: what was deprecated in C++17 is an error in the next ones, and
# a move to a newer standard should meet no wall of errors. Builds only;
# the suite runs with C++17 elsewhere.
# Usage: ci/next-standards.sh [STANDARD...]   (20 and 23 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
standards=("$@")
[ ${#standards[@]} -gt 0 ] || standards=(20 23)
bash scripts/setup.sh clang

failed=()
for compiler in g++ clang++; do
    for standard in "${standards[@]}"; do
        build=build/c++$standard-$compiler
        echo "== $compiler -std=c++$standard"
        if ! kit_quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_STANDARD="$standard" -DKIT_WARNINGS_AS_ERRORS=ON ||
            ! kit_quietly cmake --build "$build"; then
            echo "FAIL: $compiler -std=c++$standard" >&2
            failed+=("$compiler/c++$standard")
        fi
    done
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "next-standards: failed: ${failed[*]}" >&2
    exit 1
fi
named=$(printf 'C++%s, ' "${standards[@]}")
echo "next-standards: every source compiles cleanly as ${named%, } by g++ and clang++, warnings as errors"
