#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing the kit need,
# only those that are missing. Extra package names may be given as arguments.
set -euo pipefail

# dpkg-dev, file, lintian and devscripts (hardening-check) for the packaging
# test; man-db and groff-base to render the manual pages; clang (its raw
# lexer), clang-format and indent for the tests of codeprintsum --tokens,
# and astyle and uncrustify for those of the formatters' edits; git, which
# git-reformats and git-code-blame run, their tests build histories with,
# and whose completion for bash loads theirs.
packages=(g++ cmake ninja-build libboost-dev libgtest-dev dpkg-dev file lintian devscripts man-db groff-base
    clang clang-format indent astyle uncrustify git "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi
echo "setup: installing ${missing[*]}" >&2
# CI runs steps side by side, and two apt-get runs at once fail on apt's
# locks: one installation at a time.
"${as_root[@]}" flock /run/codeprint-kit-setup.lock sh -c \
    'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null' \
    setup "${missing[@]}"
