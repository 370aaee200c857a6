#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and its tests for other processors, every architecture that
# Debian 13 releases but this one, and runs the whole suite on each under
# qemu-user: i386 (32-bit x86), s390x (big-endian), arm64 (64-bit ARM, with
# its NEON classifier), armel and armhf (32-bit ARM, soft and hard float),
# ppc64el (64-bit POWER) and riscv64. Then checks that codeprint prints the
# same fingerprints there as here, on the sample files, random inputs and a
# corpus of real source.
# Usage: scripts/cross.sh [TARGET...]   (all of them by default)
set -euo pipefail
cd "$(dirname "$0")/.."
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i386 s390x arm64 armel armhf ppc64el riscv64)

declare -A compiler=([i386]=g++-i686-linux-gnu [s390x]=g++-s390x-linux-gnu [arm64]=g++-aarch64-linux-gnu
    [armel]=g++-arm-linux-gnueabi [armhf]=g++-arm-linux-gnueabihf
    [ppc64el]=g++-powerpc64le-linux-gnu [riscv64]=g++-riscv64-linux-gnu)
packages=(qemu-user googletest)
for target in "${targets[@]}"; do
    [ -n "${compiler[$target]:-}" ] || { echo "cross: unknown target '$target'" >&2; exit 1; }
    packages+=("${compiler[$target]}")
done
bash scripts/setup.sh "${packages[@]}"

# The native build supplies the reference fingerprints.
cmake --preset release >/dev/null
cmake --build --preset release --target codeprint >/dev/null

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
cp samples/*.c "$inputs/"
for size in 0 1 63 64 65 4096 100000 1000000; do
    head -c "$size" /dev/urandom > "$inputs/random-$size"
done
find /usr/include -maxdepth 2 -name '*.h' -print0 | LC_ALL=C sort -z | xargs -0 cat > "$inputs/headers"

failures=0
# compare_fingerprints LABEL COMMAND...: codeprint's fingerprint of each
# input, as COMMAND prints it, against this machine's.
compare_fingerprints() {
    local label=$1 input here there
    shift
    for input in "$inputs"/*; do
        here=$(build/release/codeprint/codeprint < "$input")
        there=$("$@" < "$input")
        if [ "$here" != "$there" ]; then
            echo "FAIL: $(basename "$input"): $here here, $there on $label" >&2
            failures=$((failures + 1))
        fi
    done
}

for target in "${targets[@]}"; do
    build=build/cross-$target
    echo "== $target: build"
    start=$SECONDS
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIT_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$target.cmake" >/dev/null
    cmake --build "$build"
    echo "== $target: tests"
    ctest --test-dir "$build" --output-on-failure || failures=$((failures + 1))

    echo "== $target: fingerprints against this machine's"
    # Through the emulator as the toolchain file sets it up for the tests.
    compare_fingerprints "$target" "$build/run-on-target" "$build/codeprint/codeprint"
    sysroot=/usr/${compiler[$target]#g++-}
    # A 32-bit x86 program also runs natively here when the kernel allows,
    # and there codeprint takes its two-thread path.
    native=("$sysroot/lib/ld-linux.so.2" --library-path "$sysroot/lib")
    if [ "$target" = i386 ] && "${native[@]}" "$build/codeprint/codeprint" < /dev/null >/dev/null 2>&1; then
        echo "== $target: fingerprints, run natively"
        compare_fingerprints "$target (native)" "${native[@]}" "$build/codeprint/codeprint"
    fi
    if [ "$target" = arm64 ]; then
        # Branch protection, where it can be seen: the cross C library's
        # start files carry no BTI note, so the programs cannot either, but
        # their main must start with a landing pad.
        for program in freshtag codeprint client; do
            first=$(aarch64-linux-gnu-objdump -d --disassemble=main "$build/$program/$program" |
                awk -F '\t' '/<main>:/ { getline; split($3, word, " "); print word[1] }')
            if ! [[ $first =~ ^(bti|paciasp|pacibsp)$ ]]; then
                echo "FAIL: $program's main starts with '$first' on arm64, no branch protection" >&2
                failures=$((failures + 1))
            fi
        done
    fi
    echo "== $target: done in $((SECONDS - start)) s"
done
[ "$failures" -eq 0 ] && echo "cross: all passed on ${targets[*]}"
exit $((failures > 0))
