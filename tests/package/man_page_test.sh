#!/usr/bin/env bash
# Keeps the manual page of quorvanteline-cli true to the program: every command, option and
# exit status that `quorvanteline-cli --help` lists must have its entry in the page's
# COMMANDS, OPTIONS and EXIT STATUS sections, and every page given must render without a
# warning from man.
#
# usage: man_page_test.sh CLI CLI_PAGE [OTHER_PAGE...]
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 CLI CLI_PAGE [OTHER_PAGE...]" >&2
    exit 2
fi
cli=$1
page=$2
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

help=$("$cli" --help)
rendered=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)

# The lines of one section of the rendered page, its heading left out.
section() {
    awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name); next } inside' <<<"$rendered"
}

# An entry of a section: a line that starts, after the indent, with the word.
has_entry() {
    local name=$1 word=$2
    section "$name" | grep -qE -- "^ +${word//./\\.}( |$)"
}

commands=$(sed -nE 's/^ *quorvanteline-cli +([a-z][a-z-]*).*/\1/p' <<<"$help" | sort -u)
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
# The exit statuses: the numbers, or ranges such as 1-12, that open the lines of the
# "Exit status" list.
statuses=$(awk 'tolower($0) ~ /^exit status/ { inside = 1; next }
                inside && /^$/ { inside = 0 }
                inside && match($0, /^ +[0-9]+(-[0-9]+)?( |$)/) {
                    item = substr($0, RSTART, RLENGTH); gsub(/ /, "", item)
                    split(item, range, "-"); last = (range[2] == "") ? range[1] : range[2]
                    for (n = range[1]; n <= last; n++) print n
                }' <<<"$help")

[ -n "$commands" ] || fail "no command found in the help text"
[ -n "$options" ] || fail "no option found in the help text"
[ -n "$statuses" ] || fail "no exit status found in the help text"

for command in $commands; do
    has_entry COMMANDS "$command" || fail "command '$command' has no entry under COMMANDS"
done
for option in $options; do
    has_entry OPTIONS "$option" || fail "option '$option' has no entry under OPTIONS"
done
for status in $statuses; do
    has_entry "EXIT STATUS" "$status" || fail "exit status $status has no entry under EXIT STATUS"
done

for each in "$@"; do
    [ "$each" = "$cli" ] && continue
    warnings=$(MANWIDTH=80 man --warnings -l "$each" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$each renders with warnings: $warnings"
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "the page documents $(wc -w <<<"$commands") commands, $(wc -w <<<"$options") options and" \
    "$(wc -w <<<"$statuses") exit statuses of the help text, and renders cleanly"
