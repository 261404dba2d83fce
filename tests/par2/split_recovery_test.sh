#!/usr/bin/env bash
# `split --recovery=1` judged by par2cmdline: the set's PAR2 files verify, and `par2 repair`
# rebuilds a deleted part, a part with a flipped byte, the short last part and the deleted
# info file, also when the parts are smaller than the info file. A split without
# --recovery writes no PAR2 file and removes an earlier set's.
# Usage: split_recovery_test.sh QUORVANTELINE_CLI PAR2_DRIVER
set -euo pipefail
cli=$1
driver=$2
command -v par2 >/dev/null || { echo "par2 (par2cmdline) is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# split_with_recovery FOLDER BYTES PARTS: a random file of BYTES split into PARTS parts.
split_with_recovery() {
    mkdir -p "$1"
    head -c "$2" /dev/urandom >"$1/report.bin"
    "$cli" split -q "$1/report.bin" -n "$3" -r 1 || fail "split -r 1 of $2 bytes into $3 parts failed"
    rm "$1/report.bin"
    (cd "$1" && sha256sum -c --quiet report_parts.sha256) || fail "the list does not match the set"
    (cd "$1" && par2 verify -q report_parts.par2 >/dev/null) || fail "par2 verify rejects the set of $2 bytes"
}

# flip_byte FILE OFFSET: inverts every bit of one byte, so the file always changes.
flip_byte() {
    local byte
    byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

repaired() {
    local folder=$1 damage=$2
    cp -r "$folder" "$folder.$damage"
    (cd "$folder.$damage" && eval "$damage" && par2 repair -q report_parts.par2 >/dev/null 2>&1) || return 1
    (cd "$folder.$damage" && sha256sum -c --quiet report_parts.sha256)
}

flip='flip_byte report_part2.qv 3'
split_with_recovery "$work/big" 1000003 7
for damage in "rm report_part3.qv" "$flip" "rm report_part7.qv" "rm report_part0.qvo"; do
    repaired "$work/big" "$damage" || fail "par2 repair did not heal: $damage"
done

# Our own reader and rebuild heal the split's set as well, the info file included.
for lost in report_part4.qv report_part0.qvo; do
    rm -rf "$work/ours" && cp -r "$work/big" "$work/ours" && rm "$work/ours/$lost"
    "$driver" heal "$work/ours" "$work/ours.rebuilt" "$work/ours"/*.par2 >/dev/null || fail "our rebuild of $lost failed"
    cmp -s "$work/big/$lost" "$work/ours.rebuilt" || fail "our rebuild of $lost differs"
    rm -f "$work/ours.rebuilt"
done

# Parts of 3 bytes, smaller than the info file: the slice is the info file's size.
split_with_recovery "$work/tiny" 10 4
for damage in "rm report_part1.qv" "rm report_part0.qvo"; do
    repaired "$work/tiny" "$damage" || fail "par2 repair did not heal parts below the info file: $damage"
done

# A split without --recovery leaves no recovery files, not even an earlier split's.
mkdir -p "$work/again"
head -c 5000 /dev/urandom >"$work/again/report.bin"
"$cli" split -q "$work/again/report.bin" -n 2 -r 1
"$cli" split -q "$work/again/report.bin" -n 3
ls "$work/again"/*.par2 >/dev/null 2>&1 && fail "a split without --recovery left PAR2 files"

[ "$failures" -eq 0 ] && echo "split recovery tests passed"
exit $((failures > 0))
