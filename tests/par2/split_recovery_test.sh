#!/usr/bin/env bash
# `split --recovery=R` judged by par2cmdline: the set's PAR2 files verify, and `par2 repair`
# rebuilds a deleted part, a part with a flipped byte, the short last part and the deleted
# info file, also when the parts are smaller than the info file, and two deleted files of a
# set with two recovery slices. Our rebuild restores any two files of such a set and never
# three. Volumes are named as par2 names them. A split without --recovery writes no PAR2
# file and removes an earlier set's.
# Usage: split_recovery_test.sh QUORVANTELINE_CLI PAR2_DRIVER
set -euo pipefail
cli=$1
driver=$2
# shellcheck source=par2_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/par2_preamble.sh"

# split_with_recovery FOLDER BYTES PARTS [SLICES]: a random file of BYTES split into PARTS
# parts with SLICES (1) recovery slices.
split_with_recovery() {
    local slices=${4:-1}
    mkdir -p "$1"
    head -c "$2" /dev/urandom >"$1/report.bin"
    "$cli" split -q "$1/report.bin" -n "$3" -r "$slices" || fail "split -r $slices of $2 bytes into $3 parts failed"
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

# Two recovery slices: par2 repairs two deleted files, and our rebuild restores every pair
# of files of the set, parts and info file alike, byte for byte.
split_with_recovery "$work/two" 700001 5 2
for damage in "rm report_part2.qv report_part4.qv" "rm report_part5.qv report_part0.qvo" "rm report_part1.qv; $flip"; do
    repaired "$work/two" "$damage" || fail "par2 repair did not heal two files: $damage"
done
names=(report_part0.qvo report_part1.qv report_part2.qv report_part3.qv report_part4.qv report_part5.qv)
for ((a = 0; a < ${#names[@]}; a++)); do
    for ((b = a + 1; b < ${#names[@]}; b++)); do
        rm -rf "$work/pair" "$work/pair.rebuilt" && cp -r "$work/two" "$work/pair"
        rm "$work/pair/${names[a]}" "$work/pair/${names[b]}"
        if ! "$driver" heal "$work/pair" "$work/pair.rebuilt" "$work/pair"/*.par2 >/dev/null; then
            fail "our rebuild of ${names[a]} and ${names[b]} failed"
            continue
        fi
        for name in "${names[a]}" "${names[b]}"; do
            cmp -s "$work/two/$name" "$work/pair.rebuilt/$name" || fail "our rebuild of $name (with ${names[b]}) differs"
        done
    done
done
# Three lost files are one more than two recovery slices rebuild: nothing is left written.
rm -rf "$work/three" "$work/three.rebuilt" && cp -r "$work/two" "$work/three"
rm "$work/three/report_part1.qv" "$work/three/report_part3.qv" "$work/three/report_part0.qvo"
"$driver" heal "$work/three" "$work/three.rebuilt" "$work/three"/*.par2 >/dev/null 2>&1 &&
    fail "three lost files were taken as rebuilt from two recovery slices"
[ -n "$(ls -A "$work/three.rebuilt" 2>/dev/null)" ] && fail "a failed rebuild of three files left files"

# Twelve slices are named as par2 names them (vol00+1 to vol11+1); a later split with two
# removes the twelve, and par2 still repairs two lost files with what is left.
split_with_recovery "$work/twelve" 300000 11 12
expected=$(for e in 00 01 02 03 04 05 06 07 08 09 10 11; do echo "report_parts.vol$e+1.par2"; done)
[ "$(cd "$work/twelve" && ls report_parts.vol*)" = "$expected" ] || fail "the volumes of twelve slices are misnamed"
head -c 300000 /dev/urandom >"$work/twelve/report.bin"
"$cli" split -q "$work/twelve/report.bin" -n 11 -r 2 && rm "$work/twelve/report.bin"
[ "$(cd "$work/twelve" && ls report_parts.vol*)" = "$(printf 'report_parts.vol0+1.par2\nreport_parts.vol1+1.par2')" ] ||
    fail "a split with two slices left an earlier split's volumes"
repaired "$work/twelve" "rm report_part11.qv report_part6.qv" || fail "par2 repair did not heal after a later split"

# A split without --recovery leaves no recovery files, not even an earlier split's.
mkdir -p "$work/again"
head -c 5000 /dev/urandom >"$work/again/report.bin"
"$cli" split -q "$work/again/report.bin" -n 2 -r 1
"$cli" split -q "$work/again/report.bin" -n 3
ls "$work/again"/*.par2 >/dev/null 2>&1 && fail "a split without --recovery left PAR2 files"

finish "split recovery tests"
