#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves the README's promise: on a fresh, minimal Debian machine, its first
# two commands do all the set-up and succeed. For each suite named (Debian 12
# bookworm, Debian 13 trixie and Debian testing by default), makes a minbase
# root with debootstrap, puts a clean export of HEAD in it and runs there the
# two commands, read from the README and run exactly as written.
#
# --warnings-as-errors  the two commands run with CXXFLAGS=-Werror, so that
#                       each release's compiler treats warnings as errors
# --distribution-build  then builds the kit there as a distribution would
#                       (ci/distribution-build.sh)
#
# The base systems and apt's downloads are cached outside the work tree (in
# $KIT_FRESH_MACHINE_CACHE, by default ~/.cache/codeprint-kit/fresh-machine),
# so that a second run downloads little. The mirror is the one this machine's
# own apt sources name. Needs root (debootstrap, chroot, mounts).
# Usage: ci/fresh-machine.sh [--warnings-as-errors] [--distribution-build] [SUITE...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
werror=false
distribution_build=false
suites=()
for arg in "$@"; do
    case $arg in
    --warnings-as-errors) werror=true ;;
    --distribution-build) distribution_build=true ;;
    -*) echo "fresh-machine: unknown option $arg" >&2; exit 1 ;;
    *) suites+=("$arg") ;;
    esac
done
[ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie testing)

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine: needs root (debootstrap, chroot and mounts)" >&2
    exit 1
fi
bash scripts/setup.sh debootstrap

mirror=$(kit_host_mirror)
[ -n "$mirror" ] || { echo "fresh-machine: no Debian mirror in this machine's apt sources" >&2; exit 1; }

# The README's first code block holds the two commands.
mapfile -t commands < <(awk '/^```/ { if (inside) exit; inside = 1; next } inside && NF' README.md)
if [ ${#commands[@]} -ne 2 ]; then
    echo "fresh-machine: expected two commands in the README's first code block, found ${#commands[@]}" >&2
    exit 1
fi

cache=${KIT_FRESH_MACHINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/codeprint-kit/fresh-machine}
mkdir -p "$cache/debootstrap"

root=""
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    mounted=()
    [ -z "$root" ] || rm -rf --one-file-system "$root"
    root=""
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in_root() {  # mount_in_root TARGET MOUNT-ARGUMENTS...
    local target=$root/$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

# in_root COMMAND [VARIABLE=VALUE...]: runs a shell command in the root's
# copy of the kit, in a clean environment with the variables given.
in_root() {
    local command=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 "$@" bash -c "cd /src/codeprint-kit && $command"
}
readme_env=()
! $werror || readme_env=(CXXFLAGS=-Werror)

try_suite() {  # try_suite SUITE
    local suite=$1 base=$cache/$1-minbase.tar staging command start=$SECONDS
    if [ ! -s "$base" ]; then
        echo "== fresh-machine: making a minbase $suite root (cached in $cache)"
        staging=$(mktemp -d)
        debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$staging" "$mirror" >/dev/null
        tar -C "$staging" -cf "$base.partial" .
        rm -rf "$staging"
        mv "$base.partial" "$base"
    fi

    root=$(mktemp -d /tmp/kit-fresh-machine.XXXXXX)
    tar -C "$root" -xf "$base"
    # Its top folder as a machine's: the normal users that build there must
    # get through it (mktemp makes it for root alone).
    chmod 755 "$root"
    mkdir -p "$cache/$suite/apt-archives" "$cache/$suite/apt-lists"
    mount_in_root proc -t proc proc
    mount_in_root sys -t sysfs sysfs
    mount_in_root dev --bind /dev
    mount_in_root dev/pts --bind /dev/pts
    mount_in_root var/cache/apt/archives --bind "$cache/$suite/apt-archives"
    mount_in_root var/lib/apt/lists --bind "$cache/$suite/apt-lists"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    # apt downloads as its own user, into the cached folders.
    mkdir -p "$root/var/cache/apt/archives/partial" "$root/var/lib/apt/lists/partial"
    chroot "$root" chown _apt:root /var/cache/apt/archives/partial /var/lib/apt/lists/partial
    # The mirror may serve testing with a Release file past its Valid-Until
    # date; this root checks the kit, not the mirror.
    if [ "$suite" = testing ]; then
        echo 'Acquire::Check-Valid-Until "false";' > "$root/etc/apt/apt.conf.d/99kit-no-valid-until"
    fi

    mkdir -p "$root/src/codeprint-kit"
    git archive --format=tar HEAD | tar -C "$root/src/codeprint-kit" -xf -
    for command in "${commands[@]}"; do
        echo "== fresh-machine ($suite): $command ${readme_env[*]}"
        in_root "$command" "${readme_env[@]}"
    done
    echo "fresh-machine: both README commands passed on a minbase $suite in $((SECONDS - start)) s"
    if $distribution_build; then
        echo "== fresh-machine ($suite): bash ci/distribution-build.sh"
        in_root "bash ci/distribution-build.sh"
    fi
    cleanup
    echo "fresh-machine: $suite done in $((SECONDS - start)) s"
}

for suite in "${suites[@]}"; do
    try_suite "$suite"
done
