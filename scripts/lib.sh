# SPDX-License-Identifier: MIT
# What the kit's scripts share: the version, a quiet build that shows its
# output when it fails, the normal user that builds, the stand-in daemon
# and the wait for it, a loopback of one's own, this machine's Debian
# mirror. Sourced, never run; every name starts with kit_.
#
# A command substitution keeps errexit (bash clears it there otherwise),
# so that a failure inside $(...) stops the script. The functions below do
# not count on it: each returns non-zero when a step fails, and callers
# check what $(...) returns.
shopt -s inherit_errexit

# The tree that the functions below read: the one that holds this file.
kit_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# kit_quietly COMMAND...: runs COMMAND with its output put aside, and shows
# that output on standard error when it fails, so that a build says nothing
# when it succeeds and the compiler's own words when it does not (Ninja
# prints them on standard output).
kit_quietly() {
    local log status=0
    log=$(mktemp) || return 1
    "$@" > "$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        echo "failed with status $status: $*" >&2
    fi
    rm -f "$log"
    return "$status"
}

# kit_version: the version that project() in CMakeLists.txt sets.
kit_version() {
    sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$kit_root/CMakeLists.txt" | head -n 1
}

# kit_release_time VERSION: "YYYY-MM-DD HH:MM" of that release in NEWS.md,
# or nothing when NEWS.md does not record it.
kit_release_time() {
    sed -n "s/^## $1 (\([0-9-]* [0-9:]*\) UTC)\$/\1/p" "$kit_root/NEWS.md"
}

# The normal user that builds and tests, as Debian's build daemons do: no
# login, no home, and subordinate ids, so that it can make the user
# namespaces of sbuild, mmdebstrap and the tests. Making it needs root.
kit_build_user=kit-builder
kit_make_build_user() {
    id "$kit_build_user" >/dev/null 2>&1 ||
        useradd --system --shell /bin/bash --no-create-home "$kit_build_user"
    if ! grep -q "^$kit_build_user:" /etc/subuid 2>/dev/null; then
        usermod --add-subuids 1000000-1065535 --add-subgids 1000000-1065535 "$kit_build_user"
    fi
}

# kit_as_build_user FOLDER HOME COMMAND...: runs COMMAND in FOLDER as the
# build user, in a clean environment whose HOME is HOME. Variables for the
# command go through env: kit_as_build_user DIR HOME env CPPFLAGS=... make
kit_as_build_user() {
    local folder=$1 home=$2
    shift 2
    (cd "$folder" && runuser -u "$kit_build_user" -- env -i HOME="$home" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@")
}

# kit_build_standin_daemon FOLDER: builds the stand-in log daemon alone in
# FOLDER and prints the program's path.
kit_build_standin_daemon() {
    kit_quietly cmake -S "$kit_root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
        kit_quietly cmake --build "$1" --target standin-daemon &&
        echo "$1/standin-daemon/standin-daemon"
}

# kit_wait_for_daemon LOG PID [SECONDS]: waits until the stand-in daemon
# with process PID, whose standard output goes to LOG, says that it
# listens. Fails, saying why, when it ended first or did not listen within
# SECONDS (5 by default).
kit_wait_for_daemon() {
    local log=$1 pid=$2 tenths=$((${3:-5} * 10))
    while ! grep -q '^listening' "$log"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the stand-in daemon ended without listening" >&2
            return 1
        fi
        if [ "$tenths" -le 0 ]; then
            echo "the stand-in daemon did not listen within ${3:-5} s" >&2
            return 1
        fi
        sleep 0.1
        tenths=$((tenths - 1))
    done
}

# kit_start_daemon PROGRAM FOLDER: starts the stand-in daemon PROGRAM on
# this machine's UDP 127.0.0.1:10154, its output in FOLDER/daemon.log, as
# the process kit_daemon, which kit_stop_daemon ends. Returns 0 once it
# listens; 2, with kit_daemon empty, where something else already holds the
# port, as a log daemon would; 1, saying why, when it failed otherwise.
kit_daemon=""
kit_start_daemon() {
    local program=$1 folder=$2 why
    "$program" > "$folder/daemon.log" 2> "$folder/daemon.err" &
    kit_daemon=$!
    if ! why=$(kit_wait_for_daemon "$folder/daemon.log" "$kit_daemon" 2>&1); then
        kit_daemon=""
        grep -q 'already taken' "$folder/daemon.err" && return 2
        echo "$why:" >&2
        cat "$folder/daemon.err" >&2
        return 1
    fi
}

# kit_daemon_on_the_port FOLDER: builds the stand-in daemon in FOLDER/host
# and starts it (kit_start_daemon). Where something else already holds the
# port, that stays, and it says so: a program is on the port either way.
kit_daemon_on_the_port() {
    local standin status=0
    standin=$(kit_build_standin_daemon "$1/host") || return 1
    kit_start_daemon "$standin" "$1" || status=$?
    [ "$status" -ne 2 ] || echo "something else already holds UDP 127.0.0.1:10154 here; it stays on the port"
    [ "$status" -ne 1 ]
}
kit_stop_daemon() {
    [ -z "$kit_daemon" ] || kill "$kit_daemon" 2>/dev/null || true
}

# kit_on_private_loopback COMMAND...: runs COMMAND in a network namespace
# of its own, whose loopback is up and has every port free: as root at
# once, otherwise through a user namespace in which this user is root.
# Needs ip (iproute2). kit_private_loopback_works tells whether it can be
# had here: not, for example, in a container that forbids namespaces or
# for a normal user in a chroot.
kit_on_private_loopback() {
    local namespaces=(--net)
    [ "$(id -u)" -eq 0 ] || namespaces=(--user --map-root-user --net)
    unshare "${namespaces[@]}" -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
}
kit_private_loopback_works() {
    command -v ip >/dev/null && kit_on_private_loopback true 2>/dev/null
}

# kit_host_mirror: the first Debian archive that this machine's apt sources
# name, in the one-line or the deb822 format; security archives aside.
# Nothing, and success, where they name none: a file or a format that is
# not there is no failure.
kit_host_mirror() {
    {
        grep -hsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            sed -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/' || true
        grep -hsiE '^[[:space:]]*URIs:' /etc/apt/sources.list.d/*.sources |
            sed -E 's/^[^:]*:[[:space:]]*//' | tr ' ' '\n' || true
    } | { grep -E '^https?://' || true; } | { grep -vE -- '-security|security\.' || true; } | head -n 1
}

# kit_first_instruction OBJDUMP PROGRAM: the mnemonic that PROGRAM's main
# starts with, as OBJDUMP disassembles it: a landing pad (endbr64, bti,
# paciasp) where branch protection is built in.
kit_first_instruction() {
    "$1" -d --disassemble=main "$2" | awk -F '\t' '/<main>:/ { getline; split($3, word, " "); print word[1] }'
}

# kit_debian_tree FOLDER DISTRIBUTION: the kit as a Debian source tree,
# FOLDER/codeprint-kit-<version>, beside the upstream tarball that it
# unpacks (ci/upstream-tarball.sh): packaging/debian/ as debian/, with
# the copyright file and a changelog of one entry, <version>-1 for
# DISTRIBUTION (trixie, unstable, ...). Prints the tree's path.
kit_debian_tree() {
    local folder=$1 distribution=$2 version tree maintainer
    version=$(kit_version) && [ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; return 1; }
    tree=$folder/codeprint-kit-$version
    mkdir -p "$folder" &&
        bash "$kit_root/ci/upstream-tarball.sh" "$folder" >/dev/null &&
        tar -C "$folder" -xzf "$folder/codeprint-kit_$version.orig.tar.gz" &&
        cp -r "$kit_root/packaging/debian" "$tree/debian" &&
        cp "$kit_root/packaging/copyright" "$tree/debian/copyright" || return 1
    maintainer=$(sed -n 's/^Maintainer: //p' "$kit_root/packaging/debian/control")
    [ -n "$maintainer" ] || { echo "no Maintainer in packaging/debian/control" >&2; return 1; }
    bash "$kit_root/packaging/news-to-changelog.sh" "$kit_root/NEWS.md" codeprint-kit "$maintainer" 1 \
        "$distribution" > "$tree/debian/changelog" || return 1
    echo "$tree"
}
