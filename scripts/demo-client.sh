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

folder=$(mktemp -d)
trap 'kit_stop_daemon; rm -rf "$folder"' EXIT

status=0
kit_start_daemon "$bin/standin-daemon/standin-daemon" "$folder" || status=$?
if [ "$status" -eq 2 ]; then
    echo "Something on this machine already holds UDP 127.0.0.1:10154, as a log daemon"
    echo "does, so the client talks to it (an answer, or five time-outs if it keeps quiet):"
    "$bin/client/client"
    exit 0
fi
[ "$status" -eq 0 ] || { echo "demo: the stand-in daemon did not start" >&2; exit 1; }
echo "The stand-in log daemon listens on 127.0.0.1:10154; the client sends it one datagram:"
"$bin/client/client"
kill -TERM "$kit_daemon"
wait "$kit_daemon"
kit_daemon=""
echo "-- the stand-in daemon's own output:"
sed 's/^/   /' "$folder/daemon.log"

echo
echo "== client with no daemon listening: five waits of 100 ms"
"$bin/client/client"
