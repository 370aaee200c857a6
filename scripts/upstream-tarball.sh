#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the upstream tarball that a Debian source package is built over,
# codeprint-kit_<version>.orig.tar.gz, reproducibly: the same tree gives the
# same bytes, whoever makes it and whenever. The files are those that git
# tracks (or, in an exported tree without git, all but build folders), in
# name order, owned by root, dated at the release's day in NEWS.md, and
# compressed without a time stamp.
# Usage: scripts/upstream-tarball.sh OUTPUT_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath "$1")
version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
date=$(sed -n "s/^## $version (\([0-9-]* [0-9:]*\) UTC)\$/\1/p" NEWS.md)
[ -n "$date" ] || { echo "upstream-tarball: NEWS.md has no release $version" >&2; exit 1; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z > "$list"
else
    find . -path ./.git -prune -o -path './build' -prune -o -path './build-*' -prune -o -path ./debian -prune \
        -o ! -type d -printf '%P\0' > "$list"
fi
tarball=$output/codeprint-kit_$version.orig.tar.gz
tar --create --null --verbatim-files-from --files-from="$list" --sort=name --format=gnu \
    --owner=0 --group=0 --numeric-owner --mode='go-w,u+rw,a+rX' --mtime="$date UTC" \
    --transform="s,^,codeprint-kit-$version/," | gzip -9n > "$tarball"
echo "$tarball"
