#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One version, one upstream tarball: ci/upstream-tarball.sh gives the
# same bytes from a clone, from an exported tree (git archive), from a copy
# of the export made file by file in reverse order, with another umask and
# time zone, and from an export that lies untracked inside another git work
# tree. Without git (a tree unpacked from a tarball), the tree itself stands
# for the export. Build folders in the tree, whatever their names (Debian
# builds in obj-<triplet> inside it), are never packed. The script is this
# tree's own, whichever tree it packs.
# Usage: upstream_tarball_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
source "$(dirname "$0")/tree_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

trees=()
if command -v git >/dev/null && git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git clone --quiet "$source_dir" "$work/clone"
    trees+=("$work/clone")
    mkdir "$work/export"
    git -C "$source_dir" archive --format=tar HEAD | tar -C "$work/export" -xf -
    export_tree=$work/export
else
    export_tree=$source_dir
fi
trees+=("$export_tree")

# An unpacked tree in which Debian's tools and a user have built: build
# folders of any name, told by their CMakeCache.txt.
unpacked=$work/unpacked
copy_tree "$export_tree" "$unpacked"
for build in obj-x86_64-linux-gnu my-build; do
    mkdir -p "$unpacked/$build/codeprint"
    touch "$unpacked/$build/CMakeCache.txt" "$unpacked/$build/codeprint/codeprint"
done
trees+=("$unpacked")

# The copy: files made one by one, last name first, readable by the owner
# alone.
copy=$work/copy
(
    umask 077
    cd "$export_tree"
    tree_files | LC_ALL=C sort -rz |
        while IFS= read -r -d '' file; do
            mkdir -p "$copy/$(dirname "$file")"
            cp "$file" "$copy/$file"
        done
)
trees+=("$copy")
masks=(022 022 022 077)
zones=(UTC Pacific/Auckland Asia/Tokyo America/Los_Angeles)

# The export inside a git work tree that tracks something else: git would
# list none of its files there.
if command -v git >/dev/null; then
    outer=$work/outer
    git init --quiet "$outer"
    echo other > "$outer/other"
    git -C "$outer" add other
    git -C "$outer" -c user.name=test -c user.email=test@localhost commit --quiet -m other
    copy_tree "$export_tree" "$outer/sub"
    trees+=("$outer/sub")
    masks+=(022)
    zones+=(Europe/Berlin)
fi

sums=()
for i in "${!trees[@]}"; do
    mkdir "$work/out-$i"
    (umask "${masks[$i]}" && TZ=${zones[$i]} bash "$source_dir/ci/upstream-tarball.sh" "$work/out-$i" "${trees[$i]}" >/dev/null)
    sums+=("$(sha256sum "$work"/out-"$i"/*.orig.tar.gz | cut -d' ' -f1)")
done
failures=0
for i in "${!trees[@]}"; do
    echo "upstream tarball from ${trees[$i]#"$work"/}: ${sums[$i]}"
    if [ "${sums[$i]}" != "${sums[0]}" ]; then
        echo "FAIL: ${trees[$i]#"$work"/} gives other bytes than ${trees[0]#"$work"/}" >&2
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
