#!/usr/bin/env bash
# Starts the window program with one file argument at a time and reads its standard error
# while it runs: a file that cannot be chosen is named there (quoted as GNU tools quote a
# name) with the reason, one that can be chosen writes nothing there, whatever letters its
# name has. The program is ended after a few seconds, as it waits for the
# user.
#
# usage: tests/qt/file_argument_test.sh PROGRAM
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 100 /dev/urandom >"$work/report_part0.qvo"
# Names in Latin, Cyrillic and CJK letters are taken as they are.
for name in 'Größe' 'отчёт' '報告'; do
    head -c 100 /dev/urandom >"$work/${name}_part0.qvo"
done
mkdir "$work/folder.qvo"
long="$work/$(printf 'n%.0s' $(seq 1 $((260 - ${#work} - 1))))"

failed=0
# argument | what standard error must say (empty: nothing)
while IFS='|' read -r argument expected; do
    # Only the program's own lines: Qt may add notes of its own on a bare machine.
    stderr=$(cd "$work" && { timeout -s TERM 4 "$program" "$argument" 2>&1 >/dev/null || true; } |
        grep '^quorvanteline: ' || true)
    if [ "$stderr" != "$expected" ]; then
        printf 'FAIL: quorvanteline %s\n  wrote:    %s\n  expected: %s\n' "$argument" "$stderr" "$expected" >&2
        failed=1
    else
        printf 'ok: quorvanteline %s: %s\n' "$argument" "${stderr:-(nothing)}"
    fi
done <<CASES
report_part0.qvo|
$work/report_part0.qvo|
missing_part0.qvo|quorvanteline: $work/missing_part0.qvo: No such file or directory
Größe_part0.qvo|
$work/отчёт_part0.qvo|
報告_part0.qvo|
報告 missing.qvo|quorvanteline: '$work/報告 missing.qvo': No such file or directory
folder.qvo|quorvanteline: $work/folder.qvo: Is a directory
$long|quorvanteline: $long: the full path has 260 characters; at most 259 fit
CASES
exit "$failed"
