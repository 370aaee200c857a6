#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes NEWS.md as a Debian changelog, the form that Debian's tools read in
# /usr/share/doc/<package>/changelog.gz: one entry per "## VERSION (DATE)"
# heading, its bullets as the entry's items, signed by the maintainer on that
# day. With a Debian revision, each version gets it (1.2.0-1): a
# distribution's package; without, the versions are upstream's own, as in
# the package that CPack makes.
# Usage: news-to-changelog.sh NEWS.md PACKAGE "Name <address>" [REVISION] > changelog
set -euo pipefail
news=$1 package=$2 maintainer=$3 revision=${4:+-$4}

entries=0
close_entry() {
    [ -n "${date:-}" ] || return 0
    printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$date")"
}
while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^'## '([0-9][0-9.]*)' ('([0-9]{4}-[0-9]{2}-[0-9]{2}' '[0-9]{2}:[0-9]{2}' UTC')')'$ ]]; then
        close_entry
        [ "$entries" -eq 0 ] || echo
        printf '%s (%s%s) unstable; urgency=medium\n\n' "$package" "${BASH_REMATCH[1]}" "$revision"
        date=${BASH_REMATCH[2]}
        entries=$((entries + 1))
    elif [[ $line =~ ^'## ' ]]; then
        echo "news-to-changelog: a release heading needs a version, a date and a time: $line" >&2
        exit 1
    elif [ "$entries" -gt 0 ] && [[ $line =~ ^'- '(.*) ]]; then
        printf '  * %s\n' "${BASH_REMATCH[1]}"
    elif [ "$entries" -gt 0 ] && [[ $line =~ ^'  '(.+) ]]; then
        printf '    %s\n' "${BASH_REMATCH[1]}"
    fi
done < "$news"
close_entry
[ "$entries" -gt 0 ] || { echo "news-to-changelog: no release in $news" >&2; exit 1; }
