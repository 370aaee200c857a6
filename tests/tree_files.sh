# SPDX-License-Identifier: MIT
# Sourced by the tests that copy the kit's tree: the files of the tree in
# the current folder, NUL-ended, without git's folder and without build
# folders (build, build-*, and any folder that holds a CMakeCache.txt, as
# Debian's obj-<triplet> inside the tree does), which may hold hundreds of
# megabytes.
tree_files() {
    find . \( -path ./.git -o -path ./build -o -path './build-*' \) -prune \
        -o -type d -exec test -e '{}/CMakeCache.txt' \; -prune -o ! -type d -printf '%P\0'
}

# Copies the tree in folder $1 into folder $2, build folders left out.
copy_tree() {
    mkdir -p "$2"
    (cd "$1" && tree_files | tar --null --verbatim-files-from --files-from=- -cf -) | tar -C "$2" -xf -
}
