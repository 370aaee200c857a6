#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and its tests for other processors, every architecture that
# Debian 13 releases but this one, and runs the whole suite on each under
# qemu-user: i386 (32-bit x86), s390x (big-endian), arm64 (64-bit ARM, with
# its NEON classifier), armel and armhf (32-bit ARM, soft and hard float),
# ppc64el (64-bit POWER) and riscv64; and this machine's x86-64 build on an
# emulated x86-64 without AVX2 (amd64-without-avx2). Then checks that
# codeprint prints the same fingerprints there as here, on the sample
# files, random inputs and a corpus of real source, and codeprintsum the
# same lines for them all. The test that pushes
# half a gigabyte through a pipe is left out (label large), and so are the
# tests against clang and the formatters (label formatters), which compare
# texts that are the same on every processor. The random
# inputs come from a seed that the run prints (KIT_CROSS_SEED sets it), and
# stay where the run fails.
# Usage: ci/cross.sh [TARGET...]   (all of them by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i386 s390x arm64 armel armhf ppc64el riscv64 amd64-without-avx2)

declare -A compiler=([i386]=g++-i686-linux-gnu [s390x]=g++-s390x-linux-gnu [arm64]=g++-aarch64-linux-gnu
    [armel]=g++-arm-linux-gnueabi [armhf]=g++-arm-linux-gnueabihf
    [ppc64el]=g++-powerpc64le-linux-gnu [riscv64]=g++-riscv64-linux-gnu [amd64-without-avx2]=g++)
packages=(qemu-user googletest)
for target in "${targets[@]}"; do
    [ -n "${compiler[$target]:-}" ] || { echo "cross: unknown target '$target'" >&2; exit 1; }
    packages+=("${compiler[$target]}")
done
bash scripts/setup.sh "${packages[@]}"

# The native build supplies the reference fingerprints.
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target codeprint codeprintsum random-bytes

# Random inputs from a seed, printed, so that a mismatch can be replayed;
# the inputs are kept where the run fails.
seed=${KIT_CROSS_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "cross: random inputs from seed $seed (KIT_CROSS_SEED=$seed makes the same ones)"
inputs=$(mktemp -d)
keep_inputs_on_failure() {
    local status=$?
    if [ "$status" -eq 0 ]; then
        rm -rf "$inputs"
    else
        echo "cross: the inputs are kept in $inputs (seed $seed)" >&2
    fi
}
trap keep_inputs_on_failure EXIT
cp samples/*.c "$inputs/"
for size in 0 1 63 64 65 4096 100000 1000000; do
    build/release/tests/random-bytes "$((seed + size))" "$size" > "$inputs/random-$size"
done
find /usr/include -maxdepth 2 -name '*.h' -print0 | LC_ALL=C sort -z | xargs -0 cat > "$inputs/headers"

failed=()
# fail TARGET WHAT: one failure of a target's leg, said at once and
# counted, so that the run goes on with the other targets.
fail() {
    echo "FAIL: $1: $2" >&2
    failed+=("$1")
}

# compare_fingerprints TARGET LABEL COMMAND...: codeprint's fingerprint of
# each input, as COMMAND prints it, against this machine's.
compare_fingerprints() {
    local target=$1 label=$2 input here there
    shift 2
    for input in "$inputs"/*; do
        here=$(build/release/codeprint/codeprint < "$input")
        there=$("$@" < "$input") || there="nothing (status $?)"
        [ "$here" = "$there" ] || fail "$target" "$(basename "$input"): $here here, $there on $label"
    done
}

# compare_lists TARGET LABEL COMMAND...: codeprintsum's lines for all the
# inputs in one run, as COMMAND (an absolute path, and its options)
# prints them, against this machine's.
compare_lists() {
    local target=$1 label=$2 here there
    shift 2
    here=$(cd "$inputs" && "$kit_root/build/release/codeprintsum/codeprintsum" -- *)
    there=$(cd "$inputs" && "$@" -- *) || there="nothing (status $?)"
    [ "$here" = "$there" ] || fail "$target" "codeprintsum's lines differ on $label: $(diff <(echo "$here") <(echo "$there") | head -n 5)"
}

# leg TARGET: builds the kit and its tests for TARGET, runs the suite there
# and compares fingerprints; every failure is told with the target's name.
leg() {
    local target=$1 build=build/cross-$1 sysroot native program first
    echo "== $target: build"
    if ! kit_quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIT_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$target.cmake"; then
        fail "$target" "configuring failed"
        return
    fi
    cmake --build "$build" || { fail "$target" "the build failed"; return; }
    echo "== $target: tests"
    ctest --test-dir "$build" --output-on-failure -LE 'large|formatters' -j "$(nproc)" || fail "$target" "tests failed"

    echo "== $target: fingerprints against this machine's"
    # Through the emulator as the toolchain file sets it up for the tests.
    compare_fingerprints "$target" "$target" "$build/run-on-target" "$build/codeprint/codeprint"
    # With its default jobs: as many threads as the emulated processors,
    # one where the emulator is pinned to one (i386).
    compare_lists "$target" "$target" "$PWD/$build/run-on-target" "$PWD/$build/codeprintsum/codeprintsum"
    sysroot=/usr/${compiler[$target]#g++-}
    # A 32-bit x86 program also runs natively here when the kernel allows,
    # and there codeprint takes its two-thread path.
    native=("$sysroot/lib/ld-linux.so.2" --library-path "$sysroot/lib")
    if [ "$target" = i386 ] && "${native[@]}" "$build/codeprint/codeprint" < /dev/null >/dev/null 2>&1; then
        echo "== $target: fingerprints, run natively"
        compare_fingerprints "$target" "$target (native)" "${native[@]}" "$build/codeprint/codeprint"
        compare_lists "$target" "$target (native)" "${native[@]}" "$PWD/$build/codeprintsum/codeprintsum" -j3
    fi
    if [ "$target" = arm64 ]; then
        # Branch protection, where it can be seen: the cross C library's
        # start files carry no BTI note, so the programs cannot either, but
        # their main must start with a landing pad.
        for program in freshtag/freshtag codeprint/codeprint codeprintsum/codeprintsum client/client \
            git-reformats/git-reformats git-code-blame/git-code-blame; do
            first=$(kit_first_instruction aarch64-linux-gnu-objdump "$build/$program") || first=nothing
            [[ $first =~ ^(bti|paciasp|pacibsp)$ ]] ||
                fail "$target" "$program's main starts with '$first', no branch protection"
        done
    fi
}

for target in "${targets[@]}"; do
    start=$SECONDS
    leg "$target"
    echo "== $target: done in $((SECONDS - start)) s"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "cross: failed on $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')" >&2
    exit 1
fi
echo "cross: all passed on ${targets[*]}"
