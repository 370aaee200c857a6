#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and shows its programs at work.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# iproute2 brings up the loopback of a network namespace of its own.
bash scripts/setup.sh iproute2
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target freshtag codeprint client standin-daemon
bin=build/release

echo "== freshtag: a fresh random identifier"
"$bin/freshtag/freshtag"

echo
echo "== codeprint: the same program, reformatted and with other comments"
# Each fingerprint is taken on its own line, so that a failing codeprint
# stops the demonstration (set -e) instead of being compared.
original=$("$bin/codeprint/codeprint" < samples/ring_buffer.c)
reformatted=$("$bin/codeprint/codeprint" < samples/ring_buffer_reformatted.c)
printf '%s  %s\n' "$original" samples/ring_buffer.c "$reformatted" samples/ring_buffer_reformatted.c
if [ "$original" = "$reformatted" ]; then
    echo "fingerprints are equal"
else
    echo "fingerprints differ" >&2
    exit 1
fi

echo
echo "== client: one log datagram to a log daemon on 127.0.0.1:10154"
# A loopback of the demonstration's own, where it can be had, so that a log
# daemon on this machine neither disturbs the demonstration nor is
# disturbed by it.
if kit_private_loopback_works; then
    echo "(on a loopback of its own, in a network namespace: whatever runs on this"
    echo "machine's UDP port 10154 is neither seen nor disturbed)"
    kit_on_private_loopback bash scripts/demo-client.sh "$bin"
else
    echo "(on this machine's loopback: no network namespace can be made here)"
    bash scripts/demo-client.sh "$bin"
fi
