#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the kit and shows its programs at work.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# iproute2 brings up the loopback of a network namespace of its own;
# clang-format lays out the tree that --tokens verifies and the history
# that git reformats reads.
bash scripts/setup.sh iproute2 clang-format
kit_quietly cmake --preset release
kit_quietly cmake --build --preset release --target freshtag codeprint codeprintsum git-reformats git-code-blame client standin-daemon
bin=build/release

echo "== freshtag: a fresh random identifier"
"$bin/freshtag/freshtag"

echo
echo "== codeprint: the same program, reformatted and with other comments"
# Each fingerprint is taken on its own line, so that a failing codeprint
# stops the demonstration (set -e) instead of being compared.
original=$("$bin/codeprint/codeprint" < samples/ring_buffer.c)
reformatted=$("$bin/codeprint/codeprint" < samples/ring_buffer_reformatted.c)
printf '%s  %s\n' "$original" samples/ring_buffer.c "$reformatted" samples/ring_buffer_reformatted.c
if [ "$original" = "$reformatted" ]; then
    echo "fingerprints are equal"
else
    echo "fingerprints differ" >&2
    exit 1
fi

echo
echo "== codeprintsum: a small tree fingerprinted, then one file reformatted and a token changed in another"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/src"
cp samples/ring_buffer.c "$tree/src/ring_buffer.c"
printf 'int next(int x)\n{\n    return x + 1; /* the next one */\n}\n' > "$tree/src/seq.c"
codeprintsum=$PWD/$bin/codeprintsum/codeprintsum
(cd "$tree" && find src -name '*.c' -print0 | sort -z | "$codeprintsum" --files0-from=- > sums)
echo "\$ find src -name '*.c' -print0 | sort -z | codeprintsum --files0-from=- > sums"
cat "$tree/sums"
cp samples/ring_buffer_reformatted.c "$tree/src/ring_buffer.c"
printf 'int next(int x) {\n\treturn x + 2;\n}\n' > "$tree/src/seq.c"
echo "\$ codeprintsum -c sums    # ring_buffer.c reformatted, seq.c's 1 made a 2"
status=0
checked=$(cd "$tree" && "$codeprintsum" -c sums 2>&1) || status=$?
printf '%s\n(status %s)\n' "$checked" "$status"
if [ "$status" -ne 1 ] || [ "$checked" != "src/ring_buffer.c: OK
src/seq.c: FAILED
codeprintsum: WARNING: 1 computed checksum did NOT match" ]; then
    echo "the check should have found seq.c alone" >&2
    exit 1
fi

echo
echo "== codeprintsum --tokens: the tree through clang-format, and a token changed"
cp samples/ring_buffer.c "$tree/src/ring_buffer.c"
printf 'int next(int x)\n{\n    return x + 1; /* the next one */\n}\n' > "$tree/src/seq.c"
printf 'int next(int x);\n#define NEXT(x) next(x)\n' > "$tree/src/seq.h"
(cd "$tree" && find src -name '*.[ch]' -print0 | sort -z | "$codeprintsum" --tokens --tag --files0-from=- > sums &&
    find src -name '*.[ch]' -print0 | sort -z | "$codeprintsum" --files0-from=- > codeprint.sums)
echo "\$ find src -name '*.[ch]' -print0 | sort -z | codeprintsum --tokens --tag --files0-from=- > sums"
cat "$tree/sums"
style='{BasedOnStyle: GNU, SortIncludes: false}'
echo "\$ clang-format -i --style='$style' src/*.[ch]    # and seq.c's 1 made a 2"
(cd "$tree" && clang-format -i --style="$style" src/*.[ch])
sed -i 's/x + 1/x + 2/' "$tree/src/seq.c"
echo "\$ codeprintsum -c --quiet sums"
status=0
checked=$(cd "$tree" && "$codeprintsum" -c --quiet sums 2>&1) || status=$?
printf '%s\n(status %s)\n' "$checked" "$status"
if [ "$status" -ne 1 ] || [ "$checked" != "src/seq.c: FAILED
codeprintsum: WARNING: 1 computed checksum did NOT match" ]; then
    echo "the check should have found seq.c alone" >&2
    exit 1
fi
echo "\$ codeprintsum -c --quiet codeprint.sums    # codeprint's own fingerprint counts the blanks that clang-format changed"
status=0
checked=$(cd "$tree" && "$codeprintsum" -c --quiet codeprint.sums 2>&1) || status=$?
printf '%s\n(status %s)\n' "$checked" "$status"
if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$checked" | grep -c FAILED)" -lt 2 ]; then
    echo "clang-format's layout should have changed more than seq.c's default fingerprint" >&2
    exit 1
fi

echo
echo "== git reformats: which commits of a small history only reformatted its code"
# A history of its own, read with no configuration of this machine's.
repo=$tree/history
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=demo GIT_AUTHOR_EMAIL=demo@example.com GIT_COMMITTER_NAME=demo GIT_COMMITTER_EMAIL=demo@example.com
git init -q -b main "$repo"
cp samples/ring_buffer.c "$repo/ring_buffer.c"
printf '#include <stdlib.h>\n#include <stdio.h>\nint next(int x)\n{\n    return x + 1;\n}\n' > "$repo/seq.c"
git -C "$repo" add -A && git -C "$repo" commit -q -m "Start"
(cd "$repo" && clang-format -i --style='{BasedOnStyle: LLVM, SortIncludes: false}' ring_buffer.c seq.c)
git -C "$repo" commit -q -am "Run clang-format"
(cd "$repo" && clang-format -i --style=LLVM seq.c)
git -C "$repo" commit -q -am "Run clang-format, sorting includes"
sed -i 's/x + 1/x + 2/' "$repo/seq.c"
(cd "$repo" && clang-format -i --style=GNU seq.c)
git -C "$repo" commit -q -am "Reformat in the GNU style"
# Found on the PATH, git runs it as its own subcommand.
export PATH=$PWD/$bin/git-reformats:$PATH
echo "\$ git log --format='%h %s'"
git -C "$repo" log --format='%h %s'
echo "\$ git reformats > .git-blame-ignore-revs"
(cd "$repo" && git reformats > .git-blame-ignore-revs)
cat "$repo/.git-blame-ignore-revs"
[ "$(wc -l < "$repo/.git-blame-ignore-revs")" -eq 1 ] || { echo "git reformats should have found one reformat" >&2; exit 1; }
echo "\$ git reformats --explain"
(cd "$repo" && git reformats --explain)
echo "\$ git log -1 --format=%H HEAD >> .git-blame-ignore-revs; git reformats --check=.git-blame-ignore-revs"
git -C "$repo" log -1 --format=%H HEAD >> "$repo/.git-blame-ignore-revs"
status=0
checked=$(cd "$repo" && git reformats --check=.git-blame-ignore-revs) || status=$?
printf '%s\n(status %s)\n' "$checked" "$status"
[ "$status" -eq 1 ] || { echo "the check should have found the GNU-style commit" >&2; exit 1; }

echo
echo "== git code-blame: who last changed what each line says, through every reformat"
export PATH=$PWD/$bin/git-code-blame:$PATH
echo "\$ git blame -s seq.c"
(cd "$repo" && git blame -s seq.c)
echo "\$ git code-blame -s seq.c"
(cd "$repo" && git code-blame -s seq.c)
# The GNU-style commit edited one line and reformatted the rest: it is
# named on that line alone, and the first commit on the others.
blamed=$(cd "$repo" && git code-blame -l -s seq.c)
edited=$(printf '%s\n' "$blamed" | grep -c "^$(git -C "$repo" rev-parse HEAD) .*x + 2;$") || true
first=$(printf '%s\n' "$blamed" | grep -c "^^$(git -C "$repo" rev-parse HEAD~3 | cut -c1-39) ") || true
if [ "$edited" -ne 1 ] || [ "$first" -ne "$(($(wc -l < "$repo/seq.c") - 1))" ]; then
    echo "git code-blame should have named the edit on its line alone" >&2
    exit 1
fi

echo
echo "== client: one log datagram to a log daemon on 127.0.0.1:10154"
# A loopback of the demonstration's own, where it can be had, so that a log
# daemon on this machine neither disturbs the demonstration nor is
# disturbed by it.
if kit_private_loopback_works; then
    echo "(on a loopback of its own, in a network namespace: whatever runs on this"
    echo "machine's UDP port 10154 is neither seen nor disturbed)"
    kit_on_private_loopback bash scripts/demo-client.sh "$bin"
else
    echo "(on this machine's loopback: no network namespace can be made here)"
    bash scripts/demo-client.sh "$bin"
fi
