#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The token lexer against clang's raw lexer on many more generated texts
# than the suite's 200 a test: TEXTS a test (1000 by default), for each of
# the suite's twelve seeds and dialects, from a first seed that it prints;
# KIT_TOKEN_SEED=N makes the same texts again. A text that fails is kept
# where the test's message says.
# Usage: ci/tokens-vs-clang.sh [TEXTS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
texts=${1:-1000}
seed=${KIT_TOKEN_SEED:-$(date +%s)}

bash scripts/setup.sh clang
kit_quietly cmake --preset release
cmake --build --preset release --target token_clang_test
echo "tokens-vs-clang: $texts texts a test, first seed $seed"
KIT_TOKEN_TEXTS=$texts KIT_TOKEN_SEED=$seed \
    CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)} \
    ctest --preset release -L clang -R Generated --output-on-failure --timeout 3600
