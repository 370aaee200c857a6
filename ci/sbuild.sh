#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit's Debian source package with Debian's own tools, as
# Debian's build daemons do, on a machine where a program answers on UDP
# 127.0.0.1:10154 (the kit's stand-in daemon, started here, or whatever
# already holds the port):
#  - a normal user with subordinate ids makes a minimal Debian 13 build
#    root with mmdebstrap (--variant=buildd) and builds the source package
#    in it with sbuild in unshare mode: the build, the upstream suite at
#    dh_auto_test, lintian -I -E --pedantic and the autopkgtests through
#    autopkgtest's unshare back end, whose test bed shares this machine's
#    network;
#  - every one of them must pass: sbuild's status successful, lintian
#    without a tag but the placeholder maintainer's, both autopkgtests PASS
#    (not SKIP), no test skipped in the upstream suite, and no program
#    named plainly client in the package.
# What sbuild does not prove is left to ci/distribution-build.sh:
# piuparts, a second build that must give the same bytes, a cross build.
#
# Workarounds for older tools, here bookworm's (sbuild 0.85, autopkgtest
# 5.28): the build root has no package lists, and sbuild's autopkgtest does
# not make them, so autopkgtest is told to (--setup-commands).
# Needs root, to install the tools and make the user.
# Usage: ci/sbuild.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "sbuild: needs root, to install the tools and make the user to build as" >&2
    exit 1
fi
bash scripts/setup.sh sbuild mmdebstrap autopkgtest uidmap dpkg-dev passwd util-linux
kit_make_build_user
suite=trixie
version=$(kit_version)
[ -n "$version" ] || { echo "sbuild: no version in CMakeLists.txt" >&2; exit 1; }
architecture=$(dpkg --print-architecture)
mirror=$(kit_host_mirror)
[ -n "$mirror" ] || { echo "sbuild: no Debian mirror in this machine's apt sources" >&2; exit 1; }

work=$(mktemp -d /tmp/kit-sbuild.XXXXXX)
chmod 755 "$work"
trap 'kit_stop_daemon; rm -rf "$work"' EXIT

# A program on the port, as on the machine that runs the log daemon.
kit_daemon_on_the_port "$work"

tree=$(kit_debian_tree "$work/source" "$suite") || { echo "sbuild: no Debian source tree could be made" >&2; exit 1; }
chown -R "$kit_build_user" "$work/source"
mkdir "$work/build" "$work/roots"
chown "$kit_build_user" "$work/build" "$work/roots"

start=$SECONDS
root=$work/roots/$suite.tar
kit_as_build_user "$work/build" "$work/build" \
    mmdebstrap --quiet --variant=buildd --mode=unshare "$suite" "$root" "$mirror"
echo "sbuild: a minimal $suite build root made by mmdebstrap as $kit_build_user in $((SECONDS - start)) s"

kit_as_build_user "$work/source" "$work/build" dpkg-source --build "$tree" >/dev/null
dsc=$work/source/codeprint-kit_$version-1.dsc

start=$SECONDS
# lintian exits with a failure on any tag but the two of the placeholder
# maintainer address, which a packager replaces (KIT_PACKAGE_CONTACT, and
# the Maintainer field), and shows the overridden ones with their reasons.
status=0
kit_as_build_user "$work/build" "$work/build" sbuild --chroot-mode=unshare --chroot="$root" \
    --dist="$suite" --jobs="$(nproc)" --arch-any --arch-all --no-source-only-changes --no-run-piuparts \
    --run-lintian --lintian-opts="-I -E --pedantic --fail-on error,warning,info,pedantic" \
    --lintian-opts="--suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog --show-overrides" \
    --run-autopkgtest --autopkgtest-root-args= \
    --autopkgtest-opt="--setup-commands=apt-get update" \
    --autopkgtest-opts="-- unshare --release $suite --tarball $root" \
    "$dsc" > "$work/sbuild.out" 2>&1 || status=$?
log=$work/build/codeprint-kit_$version-1_$architecture.build
echo "sbuild: finished with status $status in $((SECONDS - start)) s"

# Every check runs, and each failure is told, before the log is shown.
set +e
failures=0
fail() { echo "sbuild: FAIL: $*" >&2; failures=$((failures + 1)); }
[ -s "$log" ] || { cat "$work/sbuild.out" >&2; fail "no build log"; exit 1; }
[ "$status" -eq 0 ] || fail "sbuild ended with status $status"
grep -qx 'Status: successful' "$log" || fail "the build did not succeed"
grep -qx 'Lintian: pass' "$log" || fail "lintian did not pass"
grep -qx 'Autopkgtest: pass' "$log" || fail "autopkgtest did not pass"
for test in smoke upstream-suite; do
    grep -qE "^$test +PASS" "$log" || fail "the autopkgtest $test did not pass: $(grep -E "^$test " "$log")"
done
# The upstream suite at dh_auto_test (in the build's own network
# namespace) and as an autopkgtest (in the test bed, on this machine's
# network): every test run, none skipped.
grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/sbuild: suite: /'
[ "$(grep -cE '^100% tests passed' "$log")" -eq 2 ] || fail "the upstream suite did not pass twice"
# The build's own network namespace allows no further namespace, and the
# test that needs some says so and skips; the test bed has them all.
autopkgtest_log=$(sed -n '/^autopkgtest \[.*\]: starting date/,$p' "$log")
! grep -qE '\*\*\*Skipped|tests did not run' <<<"$autopkgtest_log" ||
    fail "tests were skipped in the test bed: $(grep -E '\*\*\*Skipped' <<<"$autopkgtest_log")"
grep -E '\*\*\*Skipped' "$log" |
    sed 's/^/sbuild: skipped at dh_auto_test, where the build may make no namespace: /' || true
deb=$work/build/codeprint-kit_$version-1_$architecture.deb
contents=$(dpkg-deb --contents "$deb")
! grep -q ' \./usr/bin/client$' <<<"$contents" || fail "the package puts a program named plainly client on the PATH"
grep -q ' \./usr/bin/kit-client$' <<<"$contents" || fail "the package has no kit-client"
[ -z "$kit_daemon" ] || kill -0 "$kit_daemon" || fail "the stand-in daemon on the port went away"

if [ "$failures" -gt 0 ]; then
    echo "sbuild: the build log follows, then the end of sbuild's own output" >&2
    cat "$log" >&2
    tail -n 40 "$work/sbuild.out" >&2
    exit 1
fi
grep -E '^(Status|Lintian|Autopkgtest|Build-Time):' "$log" | sed 's/^/sbuild: /'
# What lintian found and was told to let pass, each with its reason.
sed -n '/^Running lintian/,/^I: Lintian run/p' "$log" | grep -E '^[NO]: ' | sed 's/^/sbuild: lintian: /' || true
echo "sbuild: $(basename "$deb") built by sbuild (unshare, $suite) as $kit_build_user beside a daemon on the port; lintian and both autopkgtests passed, nothing skipped in the test bed"
