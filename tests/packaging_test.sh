#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kit as users and packagers get it: manual pages that render and carry
# the version, an install tree, hardened programs, a Debian package that
# lintian accepts and that works once unpacked, and a source package without
# build output or history.
# Usage: packaging_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$source_dir/scripts/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

programs=(freshtag codeprint codeprintsum client git-reformats git-code-blame)
# git's subcommands, each with its completion for bash.
subcommands=(git-reformats git-code-blame)
sections=(NAME SYNOPSIS DESCRIPTION OUTPUT "EXIT STATUS" EXAMPLES)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
# The programs and their pages are installed under this prefix.
prefix=$(sed -n 's/^KIT_PROGRAM_PREFIX:STRING=//p' "$build_dir/CMakeCache.txt")
# The name that a program is installed under: the prefix's, but for git's
# subcommands, which git finds by their own names.
installed_name() {
    case " ${subcommands[*]} " in
    *" $1 "*) echo "$1" ;;
    *) echo "$prefix$1" ;;
    esac
}
release=$(sed -n "s/^## $version (\([0-9-]*\) .*/\1/p" "$source_dir/NEWS.md")
[ -n "$release" ] || fail "NEWS.md has no release $version"
# The release's time stamps every file of the upstream tarball: one in the
# future would make a build that untars it see its own files as newer than
# what it builds, for ever (ninja: "still dirty after 100 tries").
released=$(sed -n "s/^## $version (\([0-9-]* [0-9:]*\) UTC)\$/\1/p" "$source_dir/NEWS.md")
if [ -n "$released" ] && [ "$(date -u -d "$released" +%s)" -gt "$(date -u +%s)" ]; then
    fail "NEWS.md dates release $version $released UTC, in the future"
fi

for program in "${programs[@]}"; do
    page="$build_dir/$program/$program.1"
    warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$program.1 has formatting warnings: $warnings"
    rendered=$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>&1) || fail "man -l $program.1 failed"
    for section in "${sections[@]}"; do
        grep -q "^$section\$" <<<"$rendered" || fail "$program.1 has no $section section"
    done
    installed=$(installed_name "$program")
    grep -qE "^$installed +- " <<<"$(sed -n '/^NAME$/{n;s/^ *//;p}' <<<"$rendered")" ||
        fail "$program.1 does not name the program $installed"
    grep -q "^codeprint kit $version  *$release  *${installed^^}(1)\$" <<<"$rendered" ||
        fail "$program.1's footer does not give version $version of $release: $(tail -n 1 <<<"$rendered")"
done

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for program in "${programs[@]}"; do
    installed=$(installed_name "$program")
    [ -x "$work/prefix/bin/$installed" ] || fail "install put no bin/$installed"
    # Plain pages: compressing them is the packaging tool's job.
    cmp -s "$build_dir/$program/$program.1" "$work/prefix/share/man/man1/$installed.1" ||
        fail "install put no man1/$installed.1 as built"
done
[ ! -e "$work/prefix/bin/standin-daemon" ] || fail "the stand-in daemon must not be installed"
# Where bash-completion's loader looks for a command's completion, by its
# name, as git's completion asks for git-SUBCOMMAND's.
for program in "${subcommands[@]}"; do
    cmp -s "$source_dir/packaging/bash-completion/$program" "$work/prefix/share/bash-completion/completions/$program" ||
        fail "install put no share/bash-completion/completions/$program"
done

# Hardening, as Debian checks it, of what applies to this processor, unless
# the build was made without it on purpose.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
start_files=$("$compiler" -print-file-name=Scrt1.o)
# has_note PATTERN: the C library's start files carry this property note;
# without it no program linked with them can.
has_note() { grep -q "$1" <<<"$(readelf -n "$start_files" 2>/dev/null)"; }
if [ "$(sed -n 's/^KIT_HARDENING:BOOL=//p' "$build_dir/CMakeCache.txt")" = ON ]; then
    machine=$(uname -m)
    skip=()
    landing_pad=""
    case $machine in
    x86_64 | i?86)
        if ! has_note 'x86 feature: IBT'; then
            echo "packaging: control-flow integrity not asked of hardening-check: $start_files has no IBT note; main's landing pad is checked instead"
            skip+=(--nocfprotection)
            landing_pad='^endbr(64|32)$'
        fi ;;
    *)
        echo "packaging: control-flow integrity (x86 only) not asked of hardening-check on $machine"
        skip+=(--nocfprotection) ;;
    esac
    # Only Debian 13's hardening-check and later know branch protection.
    if grep -q -- --nobranchprotection <<<"$(hardening-check --help 2>&1)"; then
        case $machine in
        aarch64)
            if ! has_note 'AArch64 feature: BTI'; then
                echo "packaging: branch protection not asked of hardening-check: $start_files has no BTI note; main's first instruction is checked instead"
                skip+=(--nobranchprotection)
                landing_pad='^(bti|paciasp|pacibsp)$'
            fi ;;
        *)
            echo "packaging: branch protection (arm64 only) not asked of hardening-check on $machine"
            skip+=(--nobranchprotection) ;;
        esac
    fi
    # The kit's fortifiable calls are printf's and read's. With C libraries
    # before glibc 2.40, clang fortifies neither: try the compiler on one.
    printf '#include <cstdio>\nint main(int, char **argv) { std::printf("%%s", argv[0]); }\n' > "$work/fortify.cpp"
    "$compiler" -O2 -D_FORTIFY_SOURCE=2 "$work/fortify.cpp" -o "$work/fortify"
    if ! grep -q __printf_chk <<<"$(nm -D "$work/fortify")"; then
        echo "packaging: fortified functions not asked of hardening-check: $compiler does not fortify printf with this C library"
        skip+=(--nofortify)
    fi
    for program in "${programs[@]}"; do
        binary=$work/prefix/bin/$(installed_name "$program")
        if [ -n "$landing_pad" ] && ! [[ $(kit_first_instruction objdump "$binary") =~ $landing_pad ]]; then
            fail "$program's main does not start with a landing pad ($(kit_first_instruction objdump "$binary"))"
        fi
        report=$(hardening-check "${skip[@]}" "$binary" 2>&1) ||
            fail "hardening-check on $program: $(grep -E ': no' <<<"$report" | tr '\n' ' ')"
    done
fi

# The Debian package compresses the pages and adds the licence and the
# release notes as Debian keeps them. It installs the programs under the
# names that Debian's own build of the kit gives them (packaging/debian/
# rules), so that the two routes to a package never disagree.
debian_prefix=$(sed -n 's/.*-DKIT_PROGRAM_PREFIX=\([^ ]*\).*/\1/p' "$source_dir/packaging/debian/rules")
[ "$prefix" = "$debian_prefix" ] ||
    fail "this build installs the programs as ${prefix}NAME, Debian's as ${debian_prefix}NAME"
cpack_log=$work/cpack.log
(cd "$build_dir" && cpack -G DEB -B "$work/package" >"$cpack_log" 2>&1) ||
    { fail "cpack could not make the Debian package:"; cat "$cpack_log" >&2; exit 1; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb -x "$deb" "$work/unpacked"
listing=$(dpkg-deb -c "$deb")
doc=$work/unpacked/usr/share/doc/codeprint-kit
for program in "${programs[@]}"; do
    installed=$(installed_name "$program")
    grep -q " ./usr/bin/$installed\$" <<<"$listing" || fail "package lacks usr/bin/$installed"
    # gzip -9n: the same bytes as compressing the page again, with no name
    # or time stamp in the header.
    if ! gzip -9n -c "$build_dir/$program/$program.1" |
        cmp -s - "$work/unpacked/usr/share/man/man1/$installed.1.gz"; then
        fail "package's man1/$installed.1.gz is missing or not the page compressed with gzip -9n"
    fi
done
for program in "${subcommands[@]}"; do
    grep -qE "^-rw-r--r-- .* ./usr/share/bash-completion/completions/$program\$" <<<"$listing" ||
        fail "package lacks usr/share/bash-completion/completions/$program, readable by all and not executable"
done
! grep -q ' ./usr/bin/client$' <<<"$listing" || fail "the package puts a program named plainly client on the PATH"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "doc/codeprint-kit/copyright is not in Debian's machine-readable format"
grep -q '^License: Expat$' "$doc/copyright" || fail "doc/codeprint-kit/copyright names no Expat (MIT) licence"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^codeprint-kit ($version) " ||
    fail "doc/codeprint-kit/changelog.gz does not start with release $version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "package declares no dependency on libc6: '$depends'"
grep -q 'libstdc++6' <<<"$depends" || fail "package declares no dependency on libstdc++6: '$depends'"
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw 'git' <<<"$recommends" || fail "package does not recommend git, which git-reformats and git-code-blame run: '$recommends'"

# lintian: no error and no warning. The default contact has no real mail
# host; only while it is the one in use may lintian say so.
contact=$(dpkg-deb -f "$deb" Maintainer)
lintian_report=$(lintian --no-cfg "$deb" 2>&1 | grep -E '^[EW]: ' || true)
if [ "$contact" = "codeprint kit maintainers <maintainers@localhost>" ]; then
    lintian_report=$(grep -vE '^E: codeprint-kit: bogus-mail-host(-in-debian-changelog)? ' <<<"$lintian_report" || true)
fi
[ -z "$lintian_report" ] || fail "lintian: $lintian_report"

printed=$(printf 'a /* c */ b' | "$work/unpacked/usr/bin/${prefix}codeprint")
[ "$printed" = 0cc9cd4dd26c5137b675a0d819cb9ab0 ] || fail "packaged codeprint printed '$printed'"
printed=$(printf 'a /* c */ b' | "$work/unpacked/usr/bin/${prefix}codeprintsum")
[ "$printed" = "0cc9cd4dd26c5137b675a0d819cb9ab0  -" ] || fail "packaged codeprintsum printed '$printed'"
"$work/unpacked/usr/bin/${prefix}freshtag" | grep -Eq '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' ||
    fail "packaged freshtag printed no identifier"
for program in "${subcommands[@]}"; do
    "$work/unpacked/usr/bin/$program" --version | grep -q "^$program (codeprint kit) $version\$" ||
        fail "packaged $program gave no version $version"
done

# The source package: the sources, without any build folder or history.
(cd "$build_dir" && cpack --config CPackSourceConfig.cmake -B "$work/source" >"$cpack_log" 2>&1) ||
    { fail "cpack could not make the source package:"; cat "$cpack_log" >&2; exit 1; }
sources=$(tar -tzf "$work"/source/*.tar.gz)
grep -q '/codeprint/md5\.h$' <<<"$sources" || fail "the source package lacks codeprint/md5.h"
if grep -qE '/(build|\.git)/' <<<"$sources"; then
    fail "the source package holds build output or git history: $(grep -E '/(build|\.git)/' <<<"$sources" | head -n 3)"
fi

[ "$failures" -eq 0 ] && echo "packaging: all checks passed"
exit $((failures > 0))
