#!/usr/bin/env bash
# The kit as users get it: manual pages that render, an install tree, and a
# Debian package that holds the three programs and works once unpacked.
# Usage: packaging_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

programs=(freshtag codeprint client)
sections=(NAME SYNOPSIS DESCRIPTION OUTPUT "EXIT STATUS" EXAMPLES)

for program in "${programs[@]}"; do
    page="$source_dir/$program/$program.1"
    warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$program.1 has formatting warnings: $warnings"
    rendered=$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>&1) || fail "man -l $program.1 failed"
    for section in "${sections[@]}"; do
        grep -q "^$section\$" <<<"$rendered" || fail "$program.1 has no $section section"
    done
done

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for program in "${programs[@]}"; do
    [ -x "$work/prefix/bin/$program" ] || fail "install put no bin/$program"
    [ -f "$work/prefix/share/man/man1/$program.1" ] || fail "install put no man1/$program.1"
done
[ ! -e "$work/prefix/bin/standin-daemon" ] || fail "the stand-in daemon must not be installed"

(cd "$build_dir" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
listing=$(dpkg-deb -c "$deb")
for program in "${programs[@]}"; do
    grep -q " ./usr/bin/$program\$" <<<"$listing" || fail "package lacks usr/bin/$program"
    grep -q " ./usr/share/man/man1/$program.1" <<<"$listing" || fail "package lacks man1/$program.1"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "package declares no dependency on libc6: '$depends'"
grep -q 'libstdc++6' <<<"$depends" || fail "package declares no dependency on libstdc++6: '$depends'"

dpkg-deb -x "$deb" "$work/unpacked"
printed=$(printf 'a /* c */ b' | "$work/unpacked/usr/bin/codeprint")
[ "$printed" = 0cc9cd4dd26c5137b675a0d819cb9ab0 ] || fail "packaged codeprint printed '$printed'"
"$work/unpacked/usr/bin/freshtag" | grep -Eq '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' ||
    fail "packaged freshtag printed no identifier"

[ "$failures" -eq 0 ] && echo "packaging: all checks passed"
exit $((failures > 0))
