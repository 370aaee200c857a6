#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The token lexer's throughput on one core (taskset -c 0): the lexer alone
# and with the renderer, as C++ and as C, with comments kept (and their
# words beside the renderer's text) and not, over a corpus of real source,
# every C and C++ header under /usr/include sorted and concatenated (the
# corpus of codeprint_vs_md5sum.sh), or a file given.
# Usage: bench/token_lexer.sh [ROUNDS [FILE]]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
rounds=${1:-7}
corpus=${2:-}

bash scripts/setup.sh util-linux
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target token-lexer-bench
if [ -z "$corpus" ]; then
    corpus=build/bench/headers.txt
    mkdir -p build/bench
    if [ ! -s "$corpus" ]; then
        find /usr/include -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \
            -o -name '*.ipp' -o -name '*.tcc' -o -name '*.inl' \) -print0 |
            LC_ALL=C sort -z | xargs -0 cat > "$corpus"
    fi
fi
taskset -c 0 build/release/bench/token-lexer-bench "$corpus" "$rounds"
