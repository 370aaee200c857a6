#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and runs the whole test suite. The optional first argument
# names a CMake preset: release (the default), clang, debug, sanitize or
# tsan; any further arguments go to ctest (for example -R Codeprint).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
preset=${1:-release}
shift $(($# > 0 ? 1 : 0))

if [ "$preset" = clang ]; then bash scripts/setup.sh clang; else bash scripts/setup.sh; fi
kit_quietly cmake --preset "$preset"
cmake --build --preset "$preset"
# The tests side by side, as many as the processors, unless the caller says.
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)} ctest --preset "$preset" --output-on-failure "$@"
