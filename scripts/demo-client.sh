#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The client's part of the demonstration, on the loopback that it runs on
# (scripts/demo.sh gives it one of its own where it can): the client and
# the stand-in daemon exchange a datagram, then the client waits in vain
# with no daemon. Where another program already holds UDP 127.0.0.1:10154,
# as a real log daemon does, the client talks to that one instead, and the
# demonstration says so.
# Usage: scripts/demo-client.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bin=$1

log=$(mktemp)
errors=$(mktemp)
daemon=""
cleanup() {
    [ -z "$daemon" ] || kill "$daemon" 2>/dev/null || true
    rm -f "$log" "$errors"
}
trap cleanup EXIT

"$bin/standin-daemon/standin-daemon" > "$log" 2> "$errors" &
daemon=$!
if ! why=$(kit_wait_for_daemon "$log" "$daemon" 2>&1); then
    if grep -q 'already taken' "$errors"; then
        daemon=""
        echo "Something on this machine already holds UDP 127.0.0.1:10154, as a log daemon"
        echo "does, so the client talks to it (an answer, or five time-outs if it keeps quiet):"
        "$bin/client/client"
        exit 0
    fi
    echo "demo: $why:" >&2
    cat "$errors" >&2
    exit 1
fi
echo "The stand-in log daemon listens on 127.0.0.1:10154; the client sends it one datagram:"
"$bin/client/client"
kill -TERM "$daemon"
wait "$daemon"
daemon=""
echo "-- the stand-in daemon's own output:"
sed 's/^/   /' "$log"

echo
echo "== client with no daemon listening: five waits of 100 ms"
"$bin/client/client"
