#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and runs the whole test suite. The optional argument names a
# CMake preset: release (the default), debug or sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --output-on-failure
