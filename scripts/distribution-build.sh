#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit as Debian builds and checks an upstream's package, from
# the tree as it is:
#  - the upstream tarball (scripts/upstream-tarball.sh) and packaging/debian/
#    (for this check only; users install the package that CPack makes) make
#    a 3.0 (quilt) source package, version <upstream>-1;
#  - a normal user builds it, source and binaries, under sbuild's path
#    (.../build/reproducible-path/), with dpkg-buildpackage under eatmydata,
#    which preloads a library of its own; the suite runs at dh_auto_test;
#  - lintian -I -E --pedantic on the .changes reports nothing but the
#    placeholder maintainer address;
#  - autopkgtest runs debian/tests on the package installed here (the null
#    virt-server: this machine is the test bed);
#  - piuparts installs and purges it in a fresh minimal root of this
#    machine's release, and finds nothing left behind;
#  - a second build, at another path, with another umask, locale and time
#    zone, and without tests, gives the same bytes;
#  - dpkg-buildpackage -a arm64 -Pcross,nocheck cross-builds it.
# Needs root: it installs the build dependencies and the package, and makes
# the user to build as. Meant for a throwaway machine or root, such as the
# ones that scripts/fresh-machine.sh makes.
# Usage: scripts/distribution-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "distribution-build: needs root, to install the package and its test dependencies" >&2
    exit 1
fi
bash scripts/setup.sh dpkg-dev debhelper eatmydata lintian autopkgtest piuparts debootstrap passwd util-linux
user=kit-builder
id "$user" >/dev/null 2>&1 || useradd --system --shell /bin/bash --no-create-home "$user"

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
work=$(mktemp -d /tmp/kit-distribution-build.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# make_source FOLDER: the source package, unpacked in FOLDER/codeprint-kit-
# <version>, next to its tarballs and .dsc.
make_source() {
    local folder=$1 tree
    mkdir -p "$folder"
    bash scripts/upstream-tarball.sh "$folder" >/dev/null
    tree=$folder/codeprint-kit-$version
    tar -C "$folder" -xzf "$folder/codeprint-kit_$version.orig.tar.gz"
    cp -r packaging/debian "$tree/debian"
    cp packaging/copyright "$tree/debian/copyright"
    bash packaging/news-to-changelog.sh NEWS.md codeprint-kit \
        "$(sed -n 's/^Maintainer: //p' packaging/debian/control)" 1 > "$tree/debian/changelog"
    chown -R "$user" "$folder"
}

# as_user FOLDER [VARIABLE=VALUE...] COMMAND...: runs a command in FOLDER as
# the normal user, in a clean environment with the given variables.
as_user() {
    local folder=$1
    shift
    (cd "$folder" && runuser -u "$user" -- env -i HOME="$work" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}

first=$work/build/reproducible-path
make_source "$first"
DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "$first/codeprint-kit-$version" >/dev/null

start=$SECONDS
as_user "$first/codeprint-kit-$version" eatmydata dpkg-buildpackage -us -uc
echo "distribution-build: dpkg-buildpackage (source and binaries, suite included) took $((SECONDS - start)) s"
architecture=$(dpkg --print-architecture)
changes=$first/codeprint-kit_$version-1_$architecture.changes
deb=$first/codeprint-kit_$version-1_$architecture.deb
grep -q '^Format: 3.0 (quilt)$' "$first/codeprint-kit_$version-1.dsc"

report=$(as_user "$first" lintian --no-cfg -I -E --pedantic "$changes" 2>&1 |
    grep -vE '^[EWIPX]: codeprint-kit[^:]*: bogus-mail-host(-in-debian-changelog)? ' || true)
if [ -n "$report" ]; then
    echo "distribution-build: lintian: $report" >&2
    exit 1
fi
echo "distribution-build: lintian -I -E --pedantic: nothing but the placeholder address"

start=$SECONDS
autopkgtest --no-built-binaries "$deb" "$first/codeprint-kit_$version-1.dsc" -- null
echo "distribution-build: autopkgtest passed in $((SECONDS - start)) s"

start=$SECONDS
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
if ! piuparts --distribution="$suite" "$deb" > "$work/piuparts.log" 2>&1; then
    tail -n 60 "$work/piuparts.log" >&2
    echo "distribution-build: piuparts failed" >&2
    exit 1
fi
echo "distribution-build: piuparts installed and purged the package cleanly in $((SECONDS - start)) s"

# Another path, umask, locale and time zone, and a later time: the same
# package, to the byte.
second=$work/elsewhere/build-experiment-2
make_source "$second"
start=$SECONDS
as_user "$second/codeprint-kit-$version" LC_ALL=C TZ=Pacific/Auckland \
    DEB_BUILD_OPTIONS=nocheck sh -c 'umask 0002 && exec eatmydata dpkg-buildpackage -us -uc -b'
if ! cmp "$deb" "$second/$(basename "$deb")"; then
    echo "distribution-build: the second build differs" >&2
    exit 1
fi
echo "distribution-build: a second build, elsewhere and otherwise, gave the same bytes ($((SECONDS - start)) s)"

start=$SECONDS
dpkg --add-architecture arm64
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends crossbuild-essential-arm64 >/dev/null
DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq -a arm64 -Pcross,nocheck "$first/codeprint-kit-$version" >/dev/null
as_user "$first/codeprint-kit-$version" DEB_BUILD_OPTIONS=nocheck eatmydata dpkg-buildpackage -us -uc -b -a arm64 -Pcross,nocheck
ls "$first"/codeprint-kit_"$version"-1_arm64.deb >/dev/null
echo "distribution-build: cross-built for arm64 in $((SECONDS - start)) s"
echo "distribution-build: $(basename "$deb"): built as $user, suite, lintian, autopkgtest, reproducibility and arm64 cross build passed"
