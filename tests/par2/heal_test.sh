#!/usr/bin/env bash
# Merge and verify heal a set from its recovery data: one missing or damaged file of a set
# that `split -r 1` protected, or that `par2 create -s<part size> -c1` protected by hand,
# is rebuilt, the merged file is the original, the summary names the rebuilt part and the
# set's own files are left as they were; so are R files of a set that `split -r R`
# protected, and repair restores them in place. Two damaged files are more than one
# recovery slice rebuilds: the merge fails as without recovery data and says so.
# Usage: heal_test.sh QUORVANTELINE_CLI
set -euo pipefail
cli=$1
# shellcheck source=par2_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/par2_preamble.sh"

# flip_byte FILE OFFSET: inverts every bit of one byte, so the file always changes.
flip_byte() {
    local byte
    byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# damage_line LIST NAME: changes the first digit of NAME's line in LIST, so the line holds
# another digest.
damage_line() {
    local digit
    digit=$(grep "  $2\$" "$1" | cut -c1)
    sed -i "s/^$digit\(.*  $2\)\$/$([ "$digit" = 0 ] && echo 1 || echo 0)\1/" "$1"
}

# The set's files and their digests, to see that a merge changed none of them.
set_state() { (cd "$1" && ls -1 && sha256sum report_part* report_parts* 2>/dev/null || true); }

# heals FOLDER DAMAGE PART...: after DAMAGE (run in a copy of FOLDER), merge ends in
# success with the original ($original), names each PART as rebuilt and leaves the set as it was, and
# verify exits 20 saying that the recovery data can rebuild each PART.
heals() {
    local folder=$1 damage=$2 part copy="$1.heal"
    shift 2
    rm -rf "$copy" && cp -r "$folder" "$copy"
    (cd "$copy" && rm -f report_merged.bin && eval "$damage")
    local before verify_status=0
    before=$(set_state "$copy")
    "$cli" verify "$copy/report_part0.qvo" >"$work/out" 2>&1 || verify_status=$?
    [ "$verify_status" -eq 20 ] || fail "$damage: verify exits $verify_status, not 20"
    for part in "$@"; do
        grep -q "$part: can be rebuilt from the recovery data" "$work/out" || fail "$damage: verify does not offer $part"
    done
    "$cli" merge "$copy/report_part0.qvo" >"$work/out" 2>&1 || fail "$damage: merge failed: $(cat "$work/out")"
    for part in "$@"; do
        grep -qx "rebuilt $part from the recovery data" "$work/out" || fail "$damage: the summary names no rebuilt $part"
    done
    cmp -s "$copy/report_merged.bin" "$original" || fail "$damage: the merged file is not the original"
    rm -f "$copy/report_merged.bin"
    [ "$before" = "$(set_state "$copy")" ] || fail "$damage: the merge changed the set's files"
}

head -c 1000003 /dev/urandom >"$work/original"
original=$work/original
mkdir "$work/ours" && cp "$work/original" "$work/ours/report.bin"
"$cli" split -q -n 7 -r 1 "$work/ours/report.bin" >/dev/null && rm "$work/ours/report.bin"
heals "$work/ours" "rm report_part3.qv" report_part3.qv
heals "$work/ours" "flip_byte report_part2.qv 3" report_part2.qv
heals "$work/ours" "rm report_part7.qv" report_part7.qv
heals "$work/ours" "truncate -s 100 report_part5.qv" report_part5.qv
# Without a list, files are judged by the recovery checksums.
heals "$work/ours" "rm report_parts.sha256 && flip_byte report_part2.qv 3" report_part2.qv
# damage_packets TYPE NAME: breaks the MD5 of every packet of TYPE (FileDesc or IFSC) that
# describes NAME, in every .par2 file of the folder, so that no copy of it is intact.
damage_packets() {
    python3 - "$1" "$2" ./*.par2 <<'PY'
import struct, sys
kind, name, paths = b"PAR 2.0\0" + sys.argv[1].encode(), sys.argv[2].encode(), sys.argv[3:]
files = {path: bytearray(open(path, "rb").read()) for path in paths}
def packets(data):  # offset, length and type of each packet
    at = data.find(b"PAR2\0PKT")
    while at >= 0:
        length = struct.unpack_from("<Q", data, at + 8)[0]
        yield at, length, bytes(data[at + 48:at + 64])
        at = data.find(b"PAR2\0PKT", at + max(length, 8))
ids = {bytes(data[at + 64:at + 80]) for data in files.values() for at, length, type_ in packets(data)
       if type_.startswith(b"PAR 2.0\0FileDesc") and bytes(data[at + 120:at + length]).rstrip(b"\0") == name}
assert ids, "no FileDesc names " + sys.argv[2]
for path, data in files.items():
    for at, length, type_ in packets(data):
        if type_.rstrip(b"\0") == kind and bytes(data[at + 64:at + 80]) in ids:
            data[at + 70] ^= 0xFF
    open(path, "wb").write(data)
PY
}

# The FileDesc or the IFSC of the lost part damaged in every copy: the info record gives
# its name and length, and its line of the list judges the rebuilt bytes.
heals "$work/ours" "damage_packets FileDesc report_part3.qv && rm report_part3.qv" report_part3.qv
heals "$work/ours" "damage_packets IFSC report_part3.qv && rm report_part3.qv" report_part3.qv
heals "$work/ours" "damage_packets FileDesc report_part7.qv && rm report_part7.qv" report_part7.qv
heals "$work/ours" "damage_packets IFSC report_part2.qv && flip_byte report_part2.qv 3" report_part2.qv
# Without a line for it they are never made: the merge fails as without recovery data (a
# part missing, exit 7); with a line that they do not match they are not used (exit 13, as
# for any rebuilt file that fails its line).
for case in "7|rm report_parts.sha256 && damage_packets FileDesc report_part3.qv && rm report_part3.qv" \
    "13|damage_packets IFSC report_part3.qv && damage_line report_parts.sha256 report_part3.qv && rm report_part3.qv"; do
    expected=${case%%|*} damage=${case#*|}
    rm -rf "$work/critical" && cp -r "$work/ours" "$work/critical" && (cd "$work/critical" && eval "$damage")
    status=0
    "$cli" merge "$work/critical/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || fail "$damage: merge exits $status, not $expected"
    grep -q "^rebuilt" "$work/out" && fail "$damage: a part without its critical packets is called rebuilt"
done
rm -rf "$work/critical" && cp -r "$work/ours" "$work/critical"
(cd "$work/critical" && rm report_parts.sha256 && damage_packets FileDesc report_part3.qv && rm report_part3.qv)
"$cli" merge "$work/critical/report_part1.qv" >"$work/out" 2>&1 || true
grep -q "1 file is damaged or missing; the recovery data can rebuild 0 of them" "$work/out" ||
    fail "without a list, a part without its FileDesc is counted as rebuildable"

# The info file first: the record, the merged name and the part count come from it.
heals "$work/ours" "rm report_part0.qvo" report_part0.qvo
heals "$work/ours" "echo no record >report_part0.qvo" report_part0.qvo

# R recovery slices rebuild any R files together: parts lost or damaged, the info file.
mkdir "$work/twice" && cp "$work/original" "$work/twice/report.bin"
"$cli" split -q -n 7 -r 2 "$work/twice/report.bin" >/dev/null && rm "$work/twice/report.bin"
heals "$work/twice" "rm report_part2.qv report_part5.qv" report_part2.qv report_part5.qv
heals "$work/twice" "flip_byte report_part1.qv 0 && truncate -s 50 report_part7.qv" report_part1.qv report_part7.qv
# A recovery volume that cannot be read (a FIFO, never opened so that it could block) is
# left out and named; the other volume still rebuilds a lost part.
rm -rf "$work/fifo" && cp -r "$work/twice" "$work/fifo"
rm "$work/fifo/report_parts.vol0+1.par2" "$work/fifo/report_part3.qv" && mkfifo "$work/fifo/report_parts.vol0+1.par2"
timeout 60 "$cli" verify "$work/fifo/report_part1.qv" >"$work/out" 2>&1 || true
grep -q "report_parts.vol0+1.par2: is not a regular file; left out of the recovery data" "$work/out" ||
    fail "verify does not name the recovery volume it left out: $(cat "$work/out")"
grep -q "report_part3.qv: can be rebuilt from the recovery data" "$work/out" ||
    fail "the volume left out keeps the other from rebuilding part 3"
timeout 60 "$cli" merge "$work/fifo/report_part1.qv" >"$work/out" 2>&1 || fail "a FIFO volume: merge failed"
cmp -s "$work/fifo/report_merged.bin" "$original" || fail "a FIFO volume: the merged file is not the original"
rm "$work/fifo/report_parts.vol0+1.par2"
heals "$work/twice" "rm report_part0.qvo report_part6.qv" report_part0.qvo report_part6.qv
# Without the info file a part that is there but fails the recovery checksums is damaged
# too: two files, which two recovery slices rebuild.
heals "$work/twice" "rm report_part0.qvo && flip_byte report_part4.qv 7" report_part0.qvo report_part4.qv
heals "$work/twice" "rm report_parts.sha256 report_part0.qvo && flip_byte report_part4.qv 7" report_part0.qvo \
    report_part4.qv
# Rebuilt parts go into the places the merge left for them: the first part, a lost part
# beside a damaged one, and both parts of a set of two, where nothing else is written.
heals "$work/twice" "rm report_part1.qv" report_part1.qv
heals "$work/twice" "rm report_part4.qv && flip_byte report_part6.qv 1" report_part4.qv report_part6.qv
mkdir "$work/pair" && cp "$work/original" "$work/pair/report.bin"
"$cli" split -q -n 2 -r 2 "$work/pair/report.bin" >/dev/null && rm "$work/pair/report.bin"
heals "$work/pair" "rm report_part1.qv report_part2.qv" report_part1.qv report_part2.qv
# A part grown past its place: the merge rebuilds it beside the merged file instead.
heals "$work/ours" "echo grown >>report_part3.qv" report_part3.qv
# Parts of more than a megabyte are copied two at a time, each to a place set before the copy.
head -c 5000007 /dev/urandom >"$work/large"
original=$work/large
mkdir "$work/big" && cp "$work/large" "$work/big/report.bin"
"$cli" split -q -n 4 -r 2 "$work/big/report.bin" >/dev/null && rm "$work/big/report.bin"
heals "$work/big" "rm report_part1.qv" report_part1.qv
heals "$work/big" "rm report_part2.qv && flip_byte report_part3.qv 7" report_part2.qv report_part3.qv
heals "$work/big" "rm report_part3.qv report_part4.qv" report_part3.qv report_part4.qv
heals "$work/big" "echo grown >>report_part1.qv && rm report_part4.qv" report_part1.qv report_part4.qv
original=$work/original
# Volume names padded to two digits (vol00+1 to vol09+1) are found too.
mkdir "$work/tenfold" && cp "$work/original" "$work/tenfold/report.bin"
"$cli" split -q -n 12 -r 10 "$work/tenfold/report.bin" >/dev/null && rm "$work/tenfold/report.bin"
heals "$work/tenfold" "rm report_part3.qv report_part4.qv report_part11.qv" report_part3.qv report_part4.qv \
    report_part11.qv
# Repair restores both lost parts in place, and the set is whole afterwards.
rm -rf "$work/twice.repair" && cp -r "$work/twice" "$work/twice.repair"
rm "$work/twice.repair"/report_part[25].qv
"$cli" repair "$work/twice.repair/report_part1.qv" >"$work/out" 2>&1 || fail "repair of two lost parts failed"
for part in 2 5; do
    cmp -s "$work/twice/report_part$part.qv" "$work/twice.repair/report_part$part.qv" ||
        fail "repair did not rebuild part $part of two"
done
"$cli" verify "$work/twice.repair/report_part1.qv" >/dev/null 2>&1 || fail "the set is not whole after repairing two parts"

# A set protected by hand with par2cmdline, one slice per part: NAME.par2 and its volume.
mkdir "$work/byhand" && cp "$work/original" "$work/byhand/report.bin"
"$cli" split -q -n 4 "$work/byhand/report.bin" >/dev/null && rm "$work/byhand/report.bin"
(cd "$work/byhand" && par2 create -q -s250004 -c1 report.par2 report_part*.qv report_part0.qvo >/dev/null)
heals "$work/byhand" "rm report_part2.qv" report_part2.qv
heals "$work/byhand" "flip_byte report_part4.qv 9" report_part4.qv
heals "$work/byhand" "rm report_part0.qvo" report_part0.qvo

# Recovery data that records another length for the last part than the info record implies
# (made over a last part with bytes added, or cut short) rebuilds bytes that match its own
# checksums, but they are never used: verify offers no rebuild and the merge fails as
# without recovery data (a part missing, exit 7), with the list or without.
for change in "printf xyz >>report_part4.qv" "truncate -s 1000 report_part4.qv" \
    "rm report_parts.sha256 && printf xyz >>report_part4.qv"; do
    rm -rf "$work/hostile" && cp -r "$work/byhand" "$work/hostile"
    (cd "$work/hostile" && rm ./*.par2 && eval "$change" &&
        par2 create -q -s250004 -c1 report.par2 report_part*.qv report_part0.qvo >/dev/null && rm report_part4.qv)
    status=0
    "$cli" verify "$work/hostile/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 20 ] || fail "$change: verify of a hostile set exits $status, not 20"
    grep -q "1 file is damaged or missing; the recovery data can rebuild 0 of them" "$work/out" ||
        fail "$change: verify offers to rebuild a last part of another length"
    status=0
    "$cli" merge "$work/hostile/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 7 ] || fail "$change: merge of a hostile set exits $status, not 7"
    grep -q "^rebuilt" "$work/out" && fail "$change: a last part of another length is called rebuilt"
done

# Volumes named as par2 names them, found by listing the set's folder: with three recovery
# slices par2 writes vol0+1 and vol1+2; without vol0+1 the two slices of vol1+2 rebuild two
# lost parts. `.par2` in capitals is the same file.
mkdir "$work/volumes" && cp "$work/byhand"/report_part* "$work/volumes"
(cd "$work/volumes" && par2 create -q -s250004 -c3 report.par2 report_part*.qv report_part0.qvo >/dev/null)
[ -f "$work/volumes/report.vol1+2.par2" ] || fail "par2 did not write report.vol1+2.par2"
heals "$work/volumes" "rm report.vol0+1.par2 report_part1.qv report_part3.qv" report_part1.qv report_part3.qv
heals "$work/volumes" "mv report.par2 report.PAR2 && mv report.vol1+2.par2 report.vol1+2.PAR2 &&
    rm report.vol0+1.par2 report_part2.qv" report_part2.qv
# Slices of a third of a part: a lost part needs three slices, found in vol1+2 and vol3+3.
mkdir "$work/thirds" && cp "$work/byhand"/report_part* "$work/thirds"
(cd "$work/thirds" && par2 create -q -s83336 -c6 report.par2 report_part*.qv report_part0.qvo >/dev/null)
heals "$work/thirds" "rm report.vol0+1.par2 report_part2.qv" report_part2.qv
# A damaged part that is there costs only its slices that fail their checksums, as par2
# counts them: one recovery slice of a third of a part heals a flipped byte, but not two
# flipped slices of one part.
mkdir "$work/third1" && cp "$work/byhand"/report_part* "$work/third1"
(cd "$work/third1" && par2 create -q -s83336 -c1 report.par2 report_part*.qv report_part0.qvo >/dev/null)
heals "$work/third1" "flip_byte report_part2.qv 9" report_part2.qv
rm -rf "$work/third2" && cp -r "$work/third1" "$work/third2"
flip_byte "$work/third2/report_part2.qv" 9 && flip_byte "$work/third2/report_part2.qv" 100000
status=0
"$cli" merge "$work/third2/report_part1.qv" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 13 ] || fail "two damaged slices, one recovery slice: merge exits $status, not 13"
grep -q "1 file is damaged or missing; the recovery data can rebuild 0 of them" "$work/out" ||
    fail "two damaged slices, one recovery slice: no line says the recovery data falls short"

# stale_merge NAME DAMAGE SLICE PART: a copy of the hand-protected set in $work/NAME,
# damaged by DAMAGE before par2 protects it anew with slices of SLICE bytes; then PART is
# removed, so that its rebuilt bytes are the damaged ones. The merge must not use them:
# it fails, and calls nothing rebuilt. Its exit status is left in $status.
stale_merge() {
    rm -rf "${work:?}/$1" && cp -r "$work/byhand" "$work/$1" && rm "$work/$1"/*.par2
    (cd "$work/$1" && eval "$2" && par2 create -q -s"$3" -c1 report.par2 report_part*.qv report_part0.qvo >/dev/null)
    rm "$work/$1/$4"
    status=0
    "$cli" merge "$work/$1/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "$1: the merge uses rebuilt bytes that are not as split"
    if grep -q "^rebuilt" "$work/out"; then fail "$1: a file is called rebuilt"; fi
}

# Recovery data made over a part that was already damaged rebuilds the damaged bytes: they
# match the recovery checksums but not the part's line, so they are not used.
stale_merge stale "flip_byte report_part3.qv 5" 250004 report_part3.qv
[ "$status" -eq 13 ] || fail "a rebuilt part that fails its line: merge exits $status, not 13"
grep -q "report_part3.qv: was rebuilt from the recovery data, but the rebuilt bytes are not as it was split" \
    "$work/out" || fail "a rebuilt part that fails its line is not named"
cmp -s -i 500002:0 -n 250001 "$work/stale/report_merged.bin" /dev/zero ||
    fail "the merged file keeps rebuilt bytes that fail their line"
# Recovery data made over a last part that had grown: the rebuilt part is not of the length
# the info record gives the last part, so it is not used nor written past the file's end.
stale_merge longer "echo grown >>report_part4.qv" 250008 report_part4.qv
[ "$(stat -c %s "$work/longer/report_merged.bin")" -le 1000003 ] ||
    fail "a rebuilt last part of another length is written past the merged file's end"

# list_damaged FOLDER DAMAGE FILE...: after DAMAGE, the list is the damaged file, its line for
# each FILE named: verify exits 20 and offers repair, merge succeeds with the original and
# leaves the set as it was, and repair keeps the list as report_parts.sha256.N (N the next
# free number) and writes the list the split wrote, which sha256sum and par2 accept.
list_damaged() {
    local folder=$1 damage=$2 file copy="$1.list" status=0 before kept=report_parts.sha256.1
    shift 2
    rm -rf "$copy" && cp -r "$folder" "$copy"
    (cd "$copy" && eval "$damage")
    [ -e "$copy/$kept" ] && kept=report_parts.sha256.2
    before=$(set_state "$copy")
    cp "$copy/report_parts.sha256" "$work/damaged_list"
    "$cli" verify "$copy/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 20 ] || fail "$damage: verify exits $status, not 20"
    for file in "$@"; do
        local what="the part"
        [ "$file" = report_part0.qvo ] && what="the info file"
        grep -qF "$copy/report_parts.sha256: its line for $file is damaged; $what matches the recovery data" \
            "$work/out" || fail "$damage: verify does not name the list's line for $file"
    done
    grep -q "quorvanteline-cli repair" "$work/out" || fail "$damage: verify offers no repair of the list"
    grep -Eq "differs|can be rebuilt" "$work/out" && fail "$damage: verify blames a file of the set"
    "$cli" merge "$copy/report_part2.qv" >"$work/out" 2>&1 || fail "$damage: merge failed: $(cat "$work/out")"
    local first=$1
    grep -q "its line for $first is damaged" "$work/out" || fail "$damage: merge does not name the damaged list"
    grep -q "the list is damaged" "$work/out" || fail "$damage: the merge summary calls the list sound"
    cmp -s "$copy/report_merged.bin" "$work/original" || fail "$damage: the merged file is not the original"
    rm -f "$copy/report_merged.bin"
    [ "$before" = "$(set_state "$copy")" ] || fail "$damage: the merge changed the set's files"
    "$cli" repair "$copy/report_part0.qvo" >"$work/out" 2>&1 || fail "$damage: repair failed: $(cat "$work/out")"
    grep -q "damaged list is kept as $copy/$kept" "$work/out" || fail "$damage: repair does not name $kept"
    cmp -s "$copy/$kept" "$work/damaged_list" || fail "$damage: repair did not keep the damaged list as $kept"
    cmp -s "$copy/report_parts.sha256" "$folder/report_parts.sha256" || fail "$damage: the new list is not the split's"
    compgen -G "$copy/*.rebuilding" >/dev/null && fail "$damage: repair left its temporary list"
    (cd "$copy" && sha256sum -c --quiet report_parts.sha256) || fail "$damage: sha256sum rejects the new list"
    local indexes=("$copy"/*.par2) # the index file sorts before its volumes
    par2 verify -q "${indexes[0]}" >/dev/null || fail "$damage: par2 rejects the repaired set"
    "$cli" verify "$copy/report_part1.qv" >/dev/null 2>&1 || fail "$damage: verify after repair is not 0"
}
list_damaged "$work/ours" "damage_line report_parts.sha256 report_part3.qv" report_part3.qv
list_damaged "$work/ours" "damage_line report_parts.sha256 report_part0.qvo" report_part0.qvo
list_damaged "$work/ours" "damage_line report_parts.sha256 report_part1.qv &&
    damage_line report_parts.sha256 report_part7.qv && echo taken >report_parts.sha256.1" report_part1.qv \
    report_part7.qv
list_damaged "$work/twice" "damage_line report_parts.sha256 report_part5.qv" report_part5.qv
list_damaged "$work/byhand" "damage_line report_parts.sha256 report_part2.qv" report_part2.qv

# not_list_damaged FOLDER DAMAGE STATUS: after DAMAGE, a line of the list that a file
# contradicts, but not every such file matches the recovery data (or the recovery data
# vouches for the list too): the list is not blamed and the merge fails with STATUS.
not_list_damaged() {
    local copy="$1.notlist" status=0
    rm -rf "$copy" && cp -r "$1" "$copy"
    (cd "$copy" && eval "$2")
    "$cli" merge "$copy/report_part1.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq "$3" ] || fail "$2: merge exits $status, not $3"
    grep -q "is damaged; the part matches" "$work/out" && fail "$2: merge blames the list"
    "$cli" repair "$copy/report_part1.qv" >"$work/out" 2>&1 || true
    [ -e "$copy/report_parts.sha256.1" ] && fail "$2: repair replaced the list"
    return 0
}
# A damaged line beside a part that fails its recovery checksums: two damaged files.
not_list_damaged "$work/ours" "damage_line report_parts.sha256 report_part3.qv && flip_byte report_part5.qv 2" 13
# Recovery data that covers the list and was made over a damaged part vouches for the list.
not_list_damaged "$work/byhand" "rm report.*par2 && flip_byte report_part3.qv 4 &&
    par2 create -q -s250004 -c1 report.par2 report_part*.qv report_part0.qvo report_parts.sha256 >/dev/null" 13

# repairs FOLDER DAMAGE FILE: after DAMAGE, repair (given FILE) makes the set whole, keeps a
# damaged file as NAME.1, and par2 agrees.
repairs() {
    local folder=$1 damage=$2 given=$3 copy="$1.repair"
    rm -rf "$copy" && cp -r "$folder" "$copy"
    (cd "$copy" && rm -f report_merged.bin && eval "$damage")
    "$cli" repair "$copy/$given" >"$work/out" 2>&1 || fail "$damage: repair failed: $(cat "$work/out")"
    (cd "$copy" && sha256sum -c --quiet report_parts.sha256) || fail "$damage: the repaired set fails its list"
    ls "$copy" | grep -q "\.rebuilding$" && fail "$damage: repair left its temporary file"
    "$cli" verify "$copy/report_part1.qv" >/dev/null 2>&1 || fail "$damage: verify after repair is not 0"
}
repairs "$work/ours" "rm report_part3.qv" report_parts.par2
repairs "$work/ours" "rm report_part0.qvo" report_part2.qv
repairs "$work/ours" "rm report_parts.par2 report_part6.qv" report_parts.vol0+1.par2
repairs "$work/byhand" "flip_byte report_part4.qv 9" report.par2
repairs "$work/third1" "flip_byte report_part3.qv 100000" report.par2
# The damaged file is kept as NAME.1, or the next free number.
rm -rf "$work/kept" && cp -r "$work/ours" "$work/kept"
cp "$work/kept/report_part2.qv" "$work/good2"
flip_byte "$work/kept/report_part2.qv" 1 && cp "$work/kept/report_part2.qv" "$work/bad2"
echo taken >"$work/kept/report_part2.qv.1"
"$cli" repair "$work/kept/report_part5.qv" >/dev/null || fail "repair of a flipped part failed"
cmp -s "$work/kept/report_part2.qv" "$work/good2" || fail "repair did not rebuild part 2"
cmp -s "$work/kept/report_part2.qv.2" "$work/bad2" || fail "repair did not keep the damaged part as .2"
[ "$(cat "$work/kept/report_part2.qv.1")" = taken ] || fail "repair changed the taken name .1"
# Damage beyond the recovery data: nothing changes, exit 20, a line says what is missing.
rm -rf "$work/beyond" && cp -r "$work/ours" "$work/beyond" && rm "$work/beyond"/report_part[12].qv
before=$(set_state "$work/beyond")
status=0
"$cli" repair "$work/beyond/report_part3.qv" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 20 ] || fail "repair beyond the recovery data exits $status, not 20"
grep -q "part 1 is missing" "$work/out" || fail "repair beyond the recovery data does not say what is missing"
[ "$before" = "$(set_state "$work/beyond")" ] || fail "repair beyond the recovery data changed the set"

# The set is repaired in its own folder: -C is a usage error.
status=0
"$cli" repair -C "$work" "$work/ours/report_part1.qv" >/dev/null 2>&1 || status=$?
[ "$status" -eq 64 ] || fail "repair -C exits $status, not 64"

# Two damaged files with one recovery slice: the merge fails as it would without recovery
# data (a part missing: exit 7; no info file: exit 4), with the list or without it, and
# a line counts the damaged files against what the recovery data can rebuild.
while IFS='|' read -r expected damage; do
    rm -rf "$work/two" && cp -r "$work/ours" "$work/two" && (cd "$work/two" && eval "$damage")
    status=0
    "$cli" merge "$work/two/report_part2.qv" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || fail "$damage: merge exits $status, not $expected"
    grep -q "2 files are damaged or missing; the recovery data can rebuild 0 of them" "$work/out" ||
        fail "$damage: no line counts the damaged files against the recovery data"
    grep -q "^rebuilt" "$work/out" && fail "$damage: a file is called rebuilt"
    [ "$expected" -eq 4 ] && [ -e "$work/two/report_merged.bin" ] && fail "$damage: a merged file was left"
done <<'TABLE'
7|rm report_part1.qv && flip_byte report_part6.qv 0
4|rm report_part0.qvo && flip_byte report_part4.qv 7
4|rm report_parts.sha256 report_part0.qvo && flip_byte report_part4.qv 7
TABLE

# Verify of a whole set says when its recovery data is spent, and still exits 0.
rm -rf "$work/spent" && cp -r "$work/ours" "$work/spent"
"$cli" verify "$work/spent/report_part1.qv" >"$work/out" 2>&1 || fail "verify of a whole set is not 0"
grep -q "can rebuild 0 files" "$work/out" && fail "verify calls sound recovery data spent"
flip_byte "$work/spent/report_parts.vol0+1.par2" 20000
"$cli" verify "$work/spent/report_part1.qv" >"$work/out" 2>&1 || fail "verify of a whole set with spent recovery is not 0"
grep -q "report_parts.par2: its recovery data can rebuild 0 files" "$work/out" ||
    fail "verify does not say that a flipped byte spent the recovery data"

# A split removes the temporary files a crashed repair left at the set's names.
mkdir "$work/crashed" && head -c 5000 /dev/urandom >"$work/crashed/report.bin"
touch "$work/crashed/report_part2.qv.rebuilding" "$work/crashed/report_part0.qvo.rebuilding"
"$cli" split -q -n 3 "$work/crashed/report.bin" >/dev/null
ls "$work/crashed" | grep -q "\.rebuilding$" && fail "a split left a crashed repair's temporary files"

finish "heal tests"
