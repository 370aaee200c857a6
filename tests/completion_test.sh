#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `git code-blame` and `git reformats` completed by git's own completion,
# as bash runs it on a command line typed in a small repository: our
# completions are loaded from COMPLETIONS_DIR by the subcommand's name, as
# bash-completion's loader finds them. The options offered are held
# against the programs themselves: git-code-blame's are exactly the long
# options that its --help lists; git-reformats' hold those of its --help,
# and none that it refuses. Skipped (77) where git's completion is not
# installed.
# Usage: completion_test.sh COMPLETIONS_DIR GIT_CODE_BLAME GIT_REFORMATS
# git's completion is written for interactive shells, without errexit or
# nounset: every check here is made explicitly.
set -o pipefail
completions=$(realpath "$1")
code_blame=$(realpath "$2")
reformats=$(realpath "$3")
git_completion=/usr/share/bash-completion/completions/git
if [ ! -r "$git_completion" ]; then
    echo "completion: skipped: git's completion ($git_completion) is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=completion GIT_AUTHOR_EMAIL=completion@example.com
export GIT_COMMITTER_NAME=completion GIT_COMMITTER_EMAIL=completion@example.com
git init -q -b main "$work/repo"
printf 'int f;\n' > "$work/repo/f.c"
git -C "$work/repo" add f.c && git -C "$work/repo" commit -q -m one && git -C "$work/repo" branch topic ||
    { echo "completion: could not make the repository" >&2; exit 1; }
cd "$work/repo" || exit 1

source "$git_completion"
# bash-completion's loader, as it finds a command's completion: the file of
# the command's name in its folder of completions.
_completion_loader() {
    [ -r "$completions/$1" ] && source "$completions/$1"
}
# The function that bash calls to complete a git command line.
entry=$(complete -p git | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$entry" ] || { echo "completion: git's completion registered no function for git" >&2; exit 1; }

# offered LINE: what completing LINE at its end offers, one a line. The
# words are cut as bash cuts them for a completion function: at blanks, and
# around each run of '=' and ':' (of COMP_WORDBREAKS).
offered() (
    local line=$1 word
    set -f
    COMP_WORDS=()
    for word in $line; do
        COMP_WORDS+=($(grep -oE '[=:]+|[^=:]+' <<<"$word"))
    done
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$entry" git "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}"
)

# expect LINE [WORD...]: completing LINE offers these words, in this order
# (a blank after each that ends its word), and nothing else; none: bash's
# own completion of file names is left to work.
expect() {
    local line=$1 got wanted=""
    shift
    [ $# -eq 0 ] || wanted=$(printf '%s\n' "$@")
    got=$(offered "$line")
    [ "$got" = "$wanted" ] || fail "'$line' offers [${got//$'\n'/|}], not [${wanted//$'\n'/|}]"
}

expect "git code-blame --por" "--porcelain "
expect "git reformats --che" "--check="
expect "git reformats --allow=includes,us" "includes,usings "
expect "git reformats -x c" "c " "c++ "
expect "git code-blame to" "topic "
expect "git code-blame topic:f" "f.c"
expect "git code-blame -L 1,2 to" "topic "
expect "git code-blame -L 1,2 topic "
expect "git code-blame -- to"
expect "git reformats topic..ma" "topic..main "

# The long options that a program's --help lists, one a line, sorted.
help_options() { "$1" --help | grep -E '^ +-' | grep -oE -- '--[a-z][a-z-]*' | sort -u; }
# The long options offered for LINE, without the '=' of those that take a
# value, sorted.
offered_options() { offered "$1" | sed 's/=* *$//' | sort -u; }

listed=$(help_options "$code_blame") || fail "git-code-blame --help failed"
[ -n "$listed" ] || fail "git-code-blame --help lists no long option"
[ "$(offered_options "git code-blame --")" = "$listed" ] ||
    fail "git code-blame's options offered and listed by --help differ: $(diff <(offered_options "git code-blame --") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"

listed=$(help_options "$reformats") || fail "git-reformats --help failed"
missing=$(comm -23 <(echo "$listed") <(offered_options "git reformats --"))
[ -z "$missing" ] || fail "git reformats' options of --help not offered: ${missing//$'\n'/ }"
# Each option offered, with a value where it takes one, is one that
# git-reformats takes; what it then does with the value is not asked.
for option in $(offered "git reformats --"); do
    said=$("$reformats" "${option/%=/=1}" 2>&1 >/dev/null)
    ! grep -qE 'unrecognized option|is not taken' <<<"$said" || fail "git reformats refuses $option: $said"
done

[ "$failures" -eq 0 ] && echo "completion: git code-blame and git reformats complete as their programs read them"
exit $((failures > 0))
