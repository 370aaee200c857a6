#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What formatters make of the fingerprints: clang-format, in three base
# styles (include sorting off), and indent (C files only, GNU style) run
# over copies of the C headers directly under /usr/include (or of every C
# and C++ file under the folders given) and of the kit's own sources. For
# each formatter it prints how many files it changed, how many of those
# kept their --tokens fingerprint and how many the default one; then, in
# a copy that clang-format laid out, it changes one token in one file and
# prints what `codeprintsum -c` says of the whole list.
# Usage: bench/formatters.sh [FOLDER...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
bash scripts/setup.sh clang-format indent
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target codeprintsum
codeprintsum=$PWD/build/release/codeprintsum/codeprintsum

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/original"
if [ $# -gt 0 ]; then
    find "$@" -type f \( -name '*.[ch]' -o -name '*.[ch]pp' -o -name '*.cc' \) -print0
else
    find /usr/include -maxdepth 1 -type f -name '*.h' -print0
fi | LC_ALL=C sort -z | while IFS= read -r -d '' file; do
    mkdir -p "$work/original/$(dirname "$file")"
    cp "$file" "$work/original/$file"
done
for folder in codeprint codeprintsum tokens common client samples; do
    mkdir -p "$work/original/kit/$folder"
    cp "$folder"/*.[ch]* "$work/original/kit/$folder/"
done
(cd "$work/original" && find . -type f -print0 | LC_ALL=C sort -z > ../files)
files=$(tr -cd '\0' < "$work/files" | wc -c)
[ "$files" -gt 0 ] || { echo "formatters: no files" >&2; exit 1; }
(cd "$work/original" && "$codeprintsum" --tokens --tag --files0-from=../files > ../tokens.sums &&
    "$codeprintsum" --tag --files0-from=../files > ../codeprint.sums)

# The count of the lines of a check that say FAILED, however the check
# ended.
failed() { (cd "$1" && { "$codeprintsum" -c --quiet "$2" 2>/dev/null || true; }) | grep -c ': FAILED$' || true; }

echo "files: $files (C headers of /usr/include and the kit's own sources, or those given)"
printf '%-36s %8s %14s %14s\n' "formatter" "changed" "--tokens kept" "default kept"
for formatter in LLVM GNU WebKit indent; do
    copy=$work/$formatter
    rm -rf "$copy"
    cp -r "$work/original" "$copy"
    if [ "$formatter" = indent ]; then
        (cd "$copy" && find . -name '*.c' -print0 | while IFS= read -r -d '' f; do
            indent -st "$f" > "$f.new" && mv "$f.new" "$f"
        done)
        name="indent (C files)"
    else
        (cd "$copy" && xargs -0 clang-format -i --style="{BasedOnStyle: $formatter, SortIncludes: false}" < ../files)
        name="clang-format $formatter"
    fi
    changed=$( (cd "$work/original" && while IFS= read -r -d '' f; do cmp -s "$f" "$copy/$f" || echo; done < ../files) | wc -l)
    tokens_failed=$(failed "$copy" ../tokens.sums)
    default_failed=$(failed "$copy" ../codeprint.sums)
    printf '%-36s %8d %14d %14d\n' "$name" "$changed" "$((files - tokens_failed))" "$((files - default_failed))"
done

echo
echo "one token changed (the first ' < ' made ' <= ') in kit/tokens/lexer_steps.h, laid out by clang-format GNU:"
sed -i '0,/ < /s// <= /' "$work/GNU/kit/tokens/lexer_steps.h"
(cd "$work/GNU" && "$codeprintsum" -c --quiet ../tokens.sums) || echo "(status $?)"
