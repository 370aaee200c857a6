#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit as a Debian distribution would, from a clean export of
# HEAD: packaging/debian/ (for this check only; users install the package
# that CPack makes) with debhelper's CMake build system, dpkg-buildpackage
# under eatmydata, which preloads a library of its own, and the whole test
# suite run by dh_auto_test. Then lintian checks the package: nothing but the
# placeholder maintainer address may be reported. Needs root or sudo to
# install the build dependencies.
# Usage: scripts/distribution-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev debhelper eatmydata lintian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$work/codeprint-kit
mkdir -p "$source"
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
    git archive --format=tar HEAD | tar -C "$source" -xf -
else
    tar --exclude=./build -cf - . | tar -C "$source" -xf -
fi
cd "$source"
cp -r packaging/debian debian
cp packaging/copyright debian/copyright
maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
bash packaging/news-to-changelog.sh NEWS.md codeprint-kit "$maintainer" > debian/changelog

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get build-dep -y -qq ./ >/dev/null

start=$SECONDS
eatmydata dpkg-buildpackage -us -uc -b
echo "distribution-build: dpkg-buildpackage took $((SECONDS - start)) s"

deb=$(ls "$work"/codeprint-kit_*.deb)
report=$(lintian --no-cfg "$deb" 2>&1 | grep -E '^[EW]: ' |
    grep -vE '^E: codeprint-kit: bogus-mail-host(-in-debian-changelog)? ' || true)
if [ -n "$report" ]; then
    echo "distribution-build: lintian: $report" >&2
    exit 1
fi
echo "distribution-build: $(basename "$deb") built, its suite passed, lintian clean"
