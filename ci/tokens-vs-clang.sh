#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The token lexer against clang's raw lexer on many more generated texts
# than the suite's 200 a test: TEXTS a test (1000 by default), for each of
# twelve seeds and dialects, from a first seed of their own (20270201, so
# that CI reads the same texts each run) or KIT_TOKEN_SEED's: a sweep for
# texts never read before takes KIT_TOKEN_SEED=$(date +%s). A text that
# fails is kept where the test's message says.
# Usage: ci/tokens-vs-clang.sh [TEXTS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
texts=${1:-1000}
seed=${KIT_TOKEN_SEED:-20270201}

bash scripts/setup.sh clang
kit_quietly cmake --preset release
cmake --build --preset release --target token_clang_test
echo "tokens-vs-clang: $texts texts a test, first seed $seed"
KIT_TOKEN_TEXTS=$texts KIT_TOKEN_SEED=$seed \
    CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)} \
    ctest --preset release -L clang -R Generated --output-on-failure --timeout 3600
