#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kit's scripts fail loudly: where a program of the kit does not
# compile, the script that builds it stops with the compiler's own words on
# standard error, never with a message about something later that went
# wrong because of it. Tried on a copy of the tree with a syntax error put
# into the stand-in daemon, through lib.sh's start of the daemon on the
# port, which the build scripts share; called as the condition of an if,
# where bash's errexit would not stop it.
# Usage: scripts_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/tree_files.sh"
copy=$work/copy
copy_tree "$source_dir" "$copy"
echo 'this is not C++;' >> "$copy/standin-daemon/standin_daemon.cpp"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
(
    source "$copy/scripts/lib.sh"
    if kit_daemon_on_the_port "$work" > "$work/out" 2> "$work/err"; then
        kit_stop_daemon
        exit 0
    fi
    exit 1
) && fail "the daemon was started from a tree that does not compile"
grep -q "standin_daemon.cpp:.*error" "$work/err" ||
    fail "the compiler's message is not on standard error: $(cat "$work/err")"
! grep -q "without listening" "$work/err" || fail "a later failure was told: $(cat "$work/err")"
[ "$failures" -eq 0 ] && echo "scripts: a build that fails is told with the compiler's words"
exit $((failures > 0))
