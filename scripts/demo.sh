#!/usr/bin/env bash
# Builds the kit and shows its programs at work.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build/release

echo "== codeprint: the same program, reformatted and with other comments"
for file in samples/ring_buffer.c samples/ring_buffer_reformatted.c; do
    printf '%s  %s\n' "$("$bin/codeprint/codeprint" < "$file")" "$file"
done
if [ "$("$bin/codeprint/codeprint" < samples/ring_buffer.c)" = \
     "$("$bin/codeprint/codeprint" < samples/ring_buffer_reformatted.c)" ]; then
    echo "fingerprints are equal"
else
    echo "fingerprints differ" >&2
    exit 1
fi
