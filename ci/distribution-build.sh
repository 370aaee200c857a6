#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what Debian's QA does with a package beyond what sbuild proves
# (ci/sbuild.sh builds it there, runs its suite, lintian and its
# autopkgtests), on this machine as the distribution it runs:
#  - a normal user builds the binary package from the source package
#    (ci/upstream-tarball.sh and packaging/debian/) under sbuild's path
#    (.../build/reproducible-path/), with dpkg-buildpackage under eatmydata,
#    which preloads a library of its own;
#  - piuparts installs and purges it in a fresh minimal root of this
#    machine's release, and finds nothing left behind;
#  - a second build, at another path, with another umask, locale and time
#    zone, gives the same bytes;
#  - dpkg-buildpackage -a arm64 -Pcross,nocheck cross-builds it.
# Needs root: it installs the build dependencies, and makes the user to
# build as. Meant for a throwaway machine or root, such as the ones that
# ci/fresh-machine.sh makes.
# Usage: ci/distribution-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "distribution-build: needs root, to install the build dependencies and make the user" >&2
    exit 1
fi
bash scripts/setup.sh dpkg-dev debhelper eatmydata piuparts debootstrap passwd util-linux
kit_make_build_user

version=$(kit_version)
[ -n "$version" ] || { echo "distribution-build: no version in CMakeLists.txt" >&2; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
architecture=$(dpkg --print-architecture)
work=$(mktemp -d /tmp/kit-distribution-build.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# source_tree FOLDER: a fresh source tree in FOLDER, the build user's.
source_tree() {
    local tree
    tree=$(kit_debian_tree "$1" "$suite") || return 1
    chown -R "$kit_build_user" "$1"
    echo "$tree"
}

# Without the tests: sbuild runs them. On every processor.
options="nocheck parallel=$(nproc)"
first=$work/build/reproducible-path
start=$SECONDS
tree=$(source_tree "$first") || { echo "distribution-build: no source tree could be made" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "$tree" >/dev/null
kit_as_build_user "$tree" "$work" env DEB_BUILD_OPTIONS="$options" eatmydata dpkg-buildpackage -us -uc -b
deb=$first/codeprint-kit_$version-1_$architecture.deb
echo "distribution-build: built as $kit_build_user in $((SECONDS - start)) s"

start=$SECONDS
if ! piuparts --distribution="$suite" "$deb" > "$work/piuparts.log" 2>&1; then
    tail -n 60 "$work/piuparts.log" >&2
    echo "distribution-build: piuparts failed" >&2
    exit 1
fi
echo "distribution-build: piuparts installed and purged the package cleanly in $((SECONDS - start)) s"

# Another path, umask, locale and time zone, and a later time: the same
# package, to the byte.
second=$work/elsewhere/build-experiment-2
start=$SECONDS
tree=$(source_tree "$second") || { echo "distribution-build: no source tree could be made" >&2; exit 1; }
kit_as_build_user "$tree" "$work" env DEB_BUILD_OPTIONS="$options" LC_ALL=C TZ=Pacific/Auckland \
    sh -c 'umask 0002 && exec eatmydata dpkg-buildpackage -us -uc -b'
if ! cmp "$deb" "$second/$(basename "$deb")"; then
    echo "distribution-build: the second build differs" >&2
    exit 1
fi
echo "distribution-build: a second build, elsewhere and otherwise, gave the same bytes ($((SECONDS - start)) s)"

start=$SECONDS
cross=$work/cross
tree=$(source_tree "$cross") || { echo "distribution-build: no source tree could be made" >&2; exit 1; }
dpkg --add-architecture arm64
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends crossbuild-essential-arm64 >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq -a arm64 -Pcross,nocheck "$tree" >/dev/null
kit_as_build_user "$tree" "$work" env DEB_BUILD_OPTIONS="$options" \
    eatmydata dpkg-buildpackage -us -uc -b -a arm64 -Pcross,nocheck
ls "$cross/codeprint-kit_$version-1_arm64.deb" >/dev/null
echo "distribution-build: cross-built for arm64 in $((SECONDS - start)) s"
echo "distribution-build: $(basename "$deb"): built as $kit_build_user, piuparts, reproducibility and arm64 cross build passed"
