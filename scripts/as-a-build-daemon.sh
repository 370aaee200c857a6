#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and tests the kit as a Debian build daemon would, on a machine that
# runs the log daemon: as a normal user, from a tree under
# /build/reproducible-path/codeprint-kit/ (sbuild's path, under a temporary
# folder here), in two build folders named as reprotest names them, with
# the distribution's flags, and both suites at once while another program
# holds UDP 127.0.0.1:10154 on the host. Every test must pass in both, and
# none may be skipped: the tests that need the port make a loopback of their
# own. The two builds take the distribution's flags by the two routes that
# packagers use, and hardening-check must find every program fortified:
#   build-experiment-1  CPPFLAGS=-D_FORTIFY_SOURCE=2 alone in the environment
#   build-experiment-2  eval "$(dpkg-buildflags --export=sh)", as debhelper
# Needs root, to make the user and install what is missing.
# Usage: scripts/as-a-build-daemon.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "as-a-build-daemon: needs root, to make a normal user to build as" >&2
    exit 1
fi
bash scripts/setup.sh passwd util-linux
user=kit-builder
id "$user" >/dev/null 2>&1 || useradd --system --shell /bin/bash --no-create-home "$user"

work=$(mktemp -d /tmp/kit-build-daemon.XXXXXX)
chmod 755 "$work"
daemon=""
cleanup() {
    [ -z "$daemon" ] || kill "$daemon" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Another program on the port: the kit's own stand-in daemon, built apart.
cmake -S . -B "$work/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/host" --target standin-daemon >/dev/null
"$work/host/standin-daemon/standin-daemon" > "$work/daemon.log" &
daemon=$!
until grep -q '^listening' "$work/daemon.log"; do
    kill -0 "$daemon" || { echo "as-a-build-daemon: the daemon did not start" >&2; exit 1; }
    sleep 0.1
done

tree=$work/build/reproducible-path/codeprint-kit
mkdir -p "$tree"
git archive --format=tar HEAD | tar -C "$tree" -xf -
chown -R "$user" "$work/build"

# as_user COMMAND: runs a shell command in the tree as the normal user, in
# a clean environment.
as_user() {
    runuser -u "$user" -- env -i HOME="$work" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        bash -c "cd '$tree' && $1"
}
configure='cmake -S . -G Ninja -DKIT_WARNINGS_AS_ERRORS=ON'
as_user "CPPFLAGS=-D_FORTIFY_SOURCE=2 $configure -B build-experiment-1 -DCMAKE_BUILD_TYPE=Release >/dev/null"
as_user "eval \"\$(dpkg-buildflags --export=sh)\" && $configure -B build-experiment-2 -DCMAKE_BUILD_TYPE=None >/dev/null"
for build in build-experiment-1 build-experiment-2; do
    as_user "cmake --build $build >/dev/null"
done

failed=0
for build in build-experiment-1 build-experiment-2; do
    for program in freshtag/freshtag codeprint/codeprint client/client; do
        if ! grep -q 'Fortify Source functions: yes' <<<"$(hardening-check "$tree/$build/$program")"; then
            echo "as-a-build-daemon: $build/$program is not fortified" >&2
            failed=1
        fi
    done
done

# Both suites at once, while the stand-in daemon holds the port.
as_user "ctest --test-dir build-experiment-1 --output-on-failure" > "$work/suite-1.log" 2>&1 &
first=$!
as_user "ctest --test-dir build-experiment-2 --output-on-failure" > "$work/suite-2.log" 2>&1 &
second=$!
for run in "$first:1" "$second:2"; do
    if ! wait "${run%%:*}"; then
        echo "as-a-build-daemon: suite ${run#*:} failed:" >&2
        cat "$work/suite-${run#*:}.log" >&2
        failed=1
    elif grep -qE 'Skipped|did not run' "$work/suite-${run#*:}.log"; then
        echo "as-a-build-daemon: suite ${run#*:} skipped tests:" >&2
        grep -E 'Skipped|did not run' -A20 "$work/suite-${run#*:}.log" >&2
        failed=1
    else
        echo "as-a-build-daemon: suite ${run#*:}: $(grep -E 'tests passed' "$work/suite-${run#*:}.log")"
    fi
done
kill -0 "$daemon" || { echo "as-a-build-daemon: the daemon on the port went away" >&2; failed=1; }
[ "$failed" -eq 0 ] || exit 1
echo "as-a-build-daemon: both suites passed as $user beside a daemon on the port, none skipped; all programs fortified by both flag routes"
