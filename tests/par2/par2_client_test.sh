#!/usr/bin/env bash
# Holds the PAR2 room's files up to par2cmdline, both ways: `par2 verify` and `par2 repair`
# accept what our writer protected, and our reader and rebuild heal what `par2 create`
# protected. Usage: par2_client_test.sh PAR2_DRIVER
set -euo pipefail
driver=$1
# shellcheck source=par2_preamble.sh
source "$(dirname "${BASH_SOURCE[0]}")/par2_preamble.sh"

# A set like a split's: two full parts, a short last part, and a small info file.
make_set() {
    local folder=$1
    mkdir -p "$folder"
    head -c 100000 /dev/urandom >"$folder/report_part1.qv"
    head -c 100000 /dev/urandom >"$folder/report_part2.qv"
    head -c 37001 /dev/urandom >"$folder/résumé_part3.qv"
    printf 'report.bin\n3\n237001\n' >"$folder/report_part0.qvo"
}
set_files() { echo report_part1.qv report_part2.qv résumé_part3.qv report_part0.qvo; }

protect_with_driver() {
    local folder=$1 slice=$2
    (cd "$folder" && "$driver" protect "$slice" report_parts.par2 report_parts.vol0+1.par2 $(set_files))
}

# flip_byte FILE OFFSET: inverts every bit of one byte, so the file always changes.
flip_byte() {
    local byte
    byte=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

damage() {
    local folder=$1 how=$2 file=$3
    case $how in
    delete) rm "$folder/$file" ;;
    flip) flip_byte "$folder/$file" 5 ;;
    esac
}

same_as_original() {
    local original=$1 healed=$2
    for file in $(set_files); do
        cmp -s "$original/$file" "$healed/$file" || return 1
    done
}

# Our writer, judged by par2cmdline.
original=$work/original
make_set "$original"
protect_with_driver "$original" 100000
(cd "$original" && par2 verify -q report_parts.par2 >/dev/null) || fail "par2 verify rejects an intact set we protected"
for case in "delete report_part2.qv" "flip report_part1.qv" "delete report_part0.qvo" "delete résumé_part3.qv" \
    "flip résumé_part3.qv" "flip report_part0.qvo"; do
    read -r how file <<<"$case"
    copy=$work/ours-$how-${file//[^a-z0-9]/_}
    cp -r "$original" "$copy"
    damage "$copy" "$how" "$file"
    if (cd "$copy" && par2 verify -q report_parts.par2 >/dev/null 2>&1); then
        fail "par2 verify accepts a set whose $file is damaged ($how)"
    fi
    (cd "$copy" && par2 repair -q report_parts.par2 >/dev/null 2>&1) || fail "par2 repair fails on $how $file"
    same_as_original "$original" "$copy" || fail "par2 repair did not restore $file ($how)"
done

# The same files and slice give par2cmdline's set ID (the MD5 of Main, so the same file IDs
# in the same order) and its recovery slice packet, byte for byte.
reference=$work/reference
cp -r "$original" "$reference"
rm "$reference"/*.par2
(cd "$reference" && par2 create -q -s100000 -c1 report_parts.par2 $(set_files) >/dev/null)
set_id() { od -An -tx1 -j32 -N16 "$1" | tr -d ' \n'; }
[ "$(set_id "$original/report_parts.par2")" = "$(set_id "$reference/report_parts.par2")" ] ||
    fail "our set ID differs from par2 create's"
python3 - "$original/report_parts.vol0+1.par2" "$reference/report_parts.vol0+1.par2" <<'PY' ||
import sys
ours, theirs = (open(path, "rb").read() for path in sys.argv[1:])
sys.exit(0 if ours[:68 + 100000] in theirs else 1)
PY
    fail "our recovery slice packet differs from par2 create's"

# Every file smaller than the slice.
small=$work/small
cp -r "$original" "$small"
protect_with_driver "$small" 262144
rm "$small/report_part1.qv"
(cd "$small" && par2 repair -q report_parts.par2 >/dev/null 2>&1) || fail "par2 repair fails with files below one slice"
same_as_original "$original" "$small" || fail "par2 repair did not restore a file below one slice"

# par2cmdline's files, healed by our reader and rebuild: one slice per file, and slices
# smaller than the larger files (the lost file still fits in one).
for slice in 100000 40000; do
    for lost in report_part2.qv report_part0.qvo résumé_part3.qv; do
        [ "$slice" = 40000 ] && [ "$lost" != report_part0.qvo ] && continue
        theirs=$work/theirs-$slice-${lost//[^a-z0-9]/_}
        cp -r "$original" "$theirs"
        rm "$theirs"/*.par2
        (cd "$theirs" && par2 create -q -s"$slice" -c1 set.par2 $(set_files) >/dev/null)
        for how in delete flip; do
            cp "$original/$lost" "$theirs/$lost"
            damage "$theirs" "$how" "$lost"
            rm -f "$work/rebuilt"
            if ! name=$("$driver" heal "$theirs" "$work/rebuilt" "$theirs"/set*.par2); then
                fail "our rebuild fails on a par2 create -s$slice set with $lost ($how)"
                continue
            fi
            [ "$name" = "$lost" ] || fail "our rebuild named $name instead of $lost"
            cmp -s "$work/rebuilt" "$original/$lost" || fail "our rebuild of $lost ($how, -s$slice) differs"
        done
    done
done

# A flipped byte in a file of several slices damages one slice: that slice is rebuilt and
# the others are kept. Two damaged slices are more than one recovery slice rebuilds.
multi=$work/multi
cp -r "$original" "$multi"
rm "$multi"/*.par2
(cd "$multi" && par2 create -q -s40000 -c1 set.par2 $(set_files) >/dev/null)
flip_byte "$multi/report_part1.qv" 50000
name=$("$driver" heal "$multi" "$work/rebuilt-multi" "$multi"/set*.par2) || fail "our rebuild of one slice of three failed"
[ "$name" = report_part1.qv ] || fail "our rebuild of one slice named $name"
cmp -s "$work/rebuilt-multi" "$original/report_part1.qv" || fail "our rebuild of one slice of three differs"
flip_byte "$multi/report_part1.qv" 5
if "$driver" heal "$multi" "$work/rebuilt-two" "$multi"/set*.par2 >/dev/null 2>&1; then
    fail "two damaged slices were taken as rebuilt from one recovery slice"
fi

# A recovery slice with one flipped byte heals nothing: the packet fails its MD5.
broken=$work/broken
cp -r "$original" "$broken"
flip_byte "$broken/report_parts.vol0+1.par2" 1000
rm "$broken/report_part1.qv"
if "$driver" heal "$broken" "$work/rebuilt-broken" "$broken"/report_parts*.par2 >/dev/null 2>&1; then
    fail "a damaged recovery slice was used"
fi
[ -e "$work/rebuilt-broken" ] && fail "a failed rebuild left its output"

# Slices of a third of a part, three recovery slices: a lost part is three missing slices,
# solved for together; a lost part with a flipped byte in another file is four, one too many.
third=$work/third
cp -r "$original" "$third"
rm "$third"/*.par2
(cd "$third" && par2 create -q -s33336 -c3 set.par2 $(set_files) >/dev/null)
for lost in report_part2.qv résumé_part3.qv report_part0.qvo; do
    rm -rf "$work/third-$lost" "$work/rebuilt-third" && cp -r "$third" "$work/third-$lost" && rm "$work/third-$lost/$lost"
    name=$("$driver" heal "$work/third-$lost" "$work/rebuilt-third" "$work/third-$lost"/set*.par2) ||
        fail "our rebuild of $lost from slices of a third of a part failed"
    [ "$name" = "$lost" ] || fail "our rebuild from slices of a third named $name instead of $lost"
    cmp -s "$work/rebuilt-third" "$original/$lost" || fail "our rebuild of $lost from slices of a third differs"
done
rm "$work/third-report_part0.qvo/report_part1.qv"
flip_byte "$work/third-report_part0.qvo/report_part2.qv" 70000
if "$driver" heal "$work/third-report_part0.qvo" "$work/rebuilt-four" "$work/third-report_part0.qvo"/set*.par2 \
    >/dev/null 2>&1; then
    fail "four missing slices were taken as rebuilt from three recovery slices"
fi

# Two lost files are never rebuilt from one recovery slice, whichever two, and nothing is
# left written.
for pair in "report_part1.qv report_part2.qv" "report_part0.qvo résumé_part3.qv"; do
    rm -rf "$work/two-lost" "$work/rebuilt-two-lost" && cp -r "$original" "$work/two-lost"
    (cd "$work/two-lost" && rm $pair)
    if "$driver" heal "$work/two-lost" "$work/rebuilt-two-lost" "$work/two-lost"/report_parts*.par2 >/dev/null 2>&1; then
        fail "two lost files ($pair) were taken as rebuilt from one recovery slice"
    fi
    [ -n "$(ls -A "$work/rebuilt-two-lost" 2>/dev/null)" ] && fail "a failed rebuild of $pair left files"
done

finish "par2 client tests"
