#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and tests the kit as a normal user would on a machine that runs the
# log daemon, in what sbuild (ci/sbuild.sh) does not try: from a tree
# under /build/reproducible-path/codeprint-kit/ (sbuild's path, under a
# temporary folder here), in two build folders named as reprotest names
# them, and both suites at once while another program holds UDP
# 127.0.0.1:10154 on the host. Every test must pass in both, and none may
# be skipped: the tests that need the port make a loopback of their own.
# The formatters tests, which a build daemon's user or path change nothing
# of, are left out.
# Every program of both builds must be fortified, by the two routes that sbuild's
# dpkg-buildflags does not take:
#   build-experiment-1  CPPFLAGS=-D_FORTIFY_SOURCE=2 alone in the environment
#   build-experiment-2  no flags at all: the kit's own hardening
# Needs root, to make the user and install what is missing.
# Usage: ci/as-a-build-daemon.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "as-a-build-daemon: needs root, to make a normal user to build as" >&2
    exit 1
fi
bash scripts/setup.sh passwd util-linux
kit_make_build_user

work=$(mktemp -d /tmp/kit-build-daemon.XXXXXX)
chmod 755 "$work"
trap 'kit_stop_daemon; rm -rf "$work"' EXIT

# Another program on the port: the kit's own stand-in daemon, built apart.
kit_daemon_on_the_port "$work"

tree=$work/build/reproducible-path/codeprint-kit
mkdir -p "$tree"
git archive --format=tar HEAD | tar -C "$tree" -xf -
chown -R "$kit_build_user" "$work/build"

configure=(cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIT_WARNINGS_AS_ERRORS=ON)
kit_quietly kit_as_build_user "$tree" "$work" env CPPFLAGS=-D_FORTIFY_SOURCE=2 "${configure[@]}" -B build-experiment-1
kit_quietly kit_as_build_user "$tree" "$work" "${configure[@]}" -B build-experiment-2
builds=(build-experiment-1 build-experiment-2)
for build in "${builds[@]}"; do
    kit_quietly kit_as_build_user "$tree" "$work" cmake --build "$build"
done

failed=0
for build in "${builds[@]}"; do
    for program in freshtag/freshtag codeprint/codeprint codeprintsum/codeprintsum client/client \
        git-reformats/git-reformats git-code-blame/git-code-blame; do
        if ! grep -q 'Fortify Source functions: yes' <<<"$(hardening-check "$tree/$build/$program")"; then
            echo "as-a-build-daemon: $build/$program is not fortified" >&2
            failed=1
        fi
    done
done

# Both suites at once, while the stand-in daemon holds the port.
suites=()
for build in "${builds[@]}"; do
    kit_as_build_user "$tree" "$work" ctest --test-dir "$build" --output-on-failure -LE formatters > "$work/$build.log" 2>&1 &
    suites+=($!)
done
for i in "${!builds[@]}"; do
    build=${builds[$i]}
    if ! wait "${suites[$i]}"; then
        echo "as-a-build-daemon: the suite of $build failed:" >&2
        cat "$work/$build.log" >&2
        failed=1
    elif grep -qE '\*\*\*Skipped|tests did not run' "$work/$build.log"; then
        echo "as-a-build-daemon: the suite of $build skipped tests:" >&2
        grep -E '\*\*\*Skipped|tests did not run' -A20 "$work/$build.log" >&2
        failed=1
    else
        echo "as-a-build-daemon: $build: $(grep -E 'tests passed' "$work/$build.log")"
    fi
done
[ -z "$kit_daemon" ] || kill -0 "$kit_daemon" ||
    { echo "as-a-build-daemon: the daemon on the port went away" >&2; failed=1; }
[ "$failed" -eq 0 ] || exit 1
echo "as-a-build-daemon: both suites passed as $kit_build_user beside a daemon on the port, none skipped; both builds fortified"
