#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a changelog in the form that Debian's tools read in
# /usr/share/doc/<package>/changelog.gz, signed by the maintainer:
#  - without a Debian revision, NEWS.md as it stands, one entry per
#    "## VERSION (DATE)" heading with its bullets as items: the upstream
#    releases, as in the package that CPack makes;
#  - with a revision, the changelog of a distribution's package of the
#    latest release (1.3.0-1): one entry, its initial packaging, for the
#    distribution named (unstable by default), and no uploads that never
#    happened.
# Usage: news-to-changelog.sh NEWS.md PACKAGE "Name <address>" [REVISION [DISTRIBUTION]] > changelog
set -euo pipefail
news=$1 package=$2 maintainer=$3 revision=${4:-} distribution=${5:-unstable}

entries=0
close_entry() {
    [ -n "${date:-}" ] || return 0
    printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$date")"
}
while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^'## '([0-9][0-9.]*)' ('([0-9]{4}-[0-9]{2}-[0-9]{2}' '[0-9]{2}:[0-9]{2}' UTC')')'$ ]]; then
        close_entry
        if [ -n "$revision" ] && [ "$entries" -gt 0 ]; then
            date=""
            break
        fi
        [ "$entries" -eq 0 ] || echo
        date=${BASH_REMATCH[2]}
        entries=$((entries + 1))
        if [ -n "$revision" ]; then
            printf '%s (%s-%s) %s; urgency=medium\n\n' "$package" "${BASH_REMATCH[1]}" "$revision" "$distribution"
            printf '  * Initial packaging, of upstream release %s.\n' "${BASH_REMATCH[1]}"
        else
            printf '%s (%s) unstable; urgency=medium\n\n' "$package" "${BASH_REMATCH[1]}"
        fi
    elif [[ $line =~ ^'## ' ]]; then
        echo "news-to-changelog: a release heading needs a version, a date and a time: $line" >&2
        exit 1
    elif [ -n "$revision" ]; then
        continue
    elif [ "$entries" -gt 0 ] && [[ $line =~ ^'- '(.*) ]]; then
        printf '  * %s\n' "${BASH_REMATCH[1]}"
    elif [ "$entries" -gt 0 ] && [[ $line =~ ^'  '(.+) ]]; then
        printf '    %s\n' "${BASH_REMATCH[1]}"
    fi
done < "$news"
close_entry
[ "$entries" -gt 0 ] || { echo "news-to-changelog: no release in $news" >&2; exit 1; }
