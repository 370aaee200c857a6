#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the upstream tarball that a Debian source package is built over,
# codeprint-kit_<version>.orig.tar.gz, reproducibly: one version, one
# tarball, the same bytes from a clone, from an exported tree (git archive)
# or from a copy of either, whoever makes it, whenever, with whatever umask
# and time zone. The files are those that git tracks (or, in a tree without
# git, all but build folders: build, build-* and any folder that holds a
# CMakeCache.txt, such as Debian's obj-<triplet>), sorted by name in the C locale, owned by root,
# with modes that say only whether a file is executable, dated at the
# release's time in NEWS.md, and compressed without a name or time stamp.
# Usage: ci/upstream-tarball.sh OUTPUT_FOLDER [TREE]
#   TREE: the tree to pack, by default the one that holds this script
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
output=$(realpath "$1")
kit_root=$(realpath "${2:-$kit_root}")
cd "$kit_root"
version=$(kit_version)
[ -n "$version" ] || { echo "upstream-tarball: no version in $kit_root/CMakeLists.txt" >&2; exit 1; }
date=$(kit_release_time "$version")
[ -n "$date" ] || { echo "upstream-tarball: NEWS.md has no release $version" >&2; exit 1; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
# git lists the files only where the tree is the top of a git work tree of
# its own: a tree that lies untracked inside another one (a packaging
# repository, a home folder kept in git) is packed as a tree without git.
# tar keeps a list's order (--sort=name sorts only what it finds in
# folders itself), and find lists in whatever order the file system keeps.
if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$kit_root" ]; then
    git ls-files -z
else
    find . \( -path ./.git -o -path ./build -o -path './build-*' -o -path ./debian \) -prune \
        -o -type d -exec test -e '{}/CMakeCache.txt' \; -prune -o ! -type d -printf '%P\0'
fi | LC_ALL=C sort -z > "$list"
# Whatever lists the files, a tree without its own build file is no kit.
grep -qzx CMakeLists.txt "$list" ||
    { echo "upstream-tarball: no CMakeLists.txt among the files to pack in $kit_root" >&2; exit 1; }
tarball=$output/codeprint-kit_$version.orig.tar.gz
tar --create --null --verbatim-files-from --files-from="$list" --format=gnu \
    --owner=0 --group=0 --numeric-owner --mode='u=rwX,go=rX' --mtime="$date UTC" \
    --transform="s,^,codeprint-kit-$version/," | gzip -9n > "$tarball"
echo "$tarball"
