#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and shows its programs at work.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target freshtag codeprint client standin-daemon >/dev/null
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
echo "== client: one log datagram to the stand-in log daemon on 127.0.0.1:10154"
daemon_log=$(mktemp)
"$bin/standin-daemon/standin-daemon" > "$daemon_log" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; rm -f "$daemon_log"' EXIT
for _ in $(seq 50); do
    grep -q '^listening' "$daemon_log" && break
    kill -0 "$daemon" 2>/dev/null || { echo "the stand-in daemon did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q '^listening' "$daemon_log" || { echo "the stand-in daemon is not listening" >&2; exit 1; }
"$bin/client/client"
kill -TERM "$daemon"
wait "$daemon"
echo "-- the stand-in daemon's own output:"
sed 's/^/   /' "$daemon_log"

echo
echo "== client with no daemon listening: five waits of 100 ms"
"$bin/client/client"
