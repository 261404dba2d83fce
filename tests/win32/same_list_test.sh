#!/usr/bin/env bash
# The Windows and the Linux build write the same checksum list and the same PAR2 recovery
# files for the same file, byte for byte (names in UTF-8, whatever the name: Latin,
# Cyrillic, CJK), sha256sum checks the Windows list, each build verifies and merges the
# other's set with its list, and Linux par2 repairs two parts of the Windows set, whose two
# recovery slices go through the GF(2^16) kernels of each build. Run it under a UTF-8
# locale (LANG=C.UTF-8): under C or POSIX Wine makes no non-ASCII Unix name. Runs the
# Windows command line under Wine (WINEPREFIX as the caller set it).
#
# usage: same_list_test.sh LINUX_CLI WINDOWS_CLI_EXE
set -u
if [ $# -ne 2 ]; then
    echo "usage: $0 LINUX_CLI WINDOWS_CLI_EXE" >&2
    exit 2
fi
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}
# The Windows command line, its carriage returns taken out of what it prints.
on_windows() {
    wine "$windows_cli" "$@" 2> >(grep -v 'FS volume label' >&2) | tr -d '\r'
    return "${PIPESTATUS[0]}"
}

# both_ways NAME: a file called NAME.bin split by each build; the two lists are the same
# bytes (UTF-8 names), sha256sum checks the Windows one, and each build verifies and merges
# the other's set with its list checked.
both_ways() {
    local name=$1
    rm -rf "$work/linux" "$work/windows"
    mkdir "$work/linux" "$work/windows"
    head -c 3000000 /dev/urandom >"$work/linux/$name.bin"
    cp "$work/linux/$name.bin" "$work/windows/$name.bin"

    "$linux_cli" split "$work/linux/$name.bin" --parts 7 --recovery 2 >/dev/null || fail "the Linux split of $name"
    on_windows split "$(windows_path "$work/windows/$name.bin")" --parts 7 --recovery 2 >/dev/null ||
        fail "the Windows split of $name"
    [ -f "$work/windows/${name}_part7.qv" ] || fail "the Windows split of $name made no part 7 of that name"
    for written in "${name}_parts.sha256" "${name}_parts.par2" "${name}_parts.vol0+1.par2" \
        "${name}_parts.vol1+1.par2"; do
        cmp "$work/linux/$written" "$work/windows/$written" || fail "the two builds wrote different files $written"
    done
    (cd "$work/windows" && sha256sum --quiet --strict -c "${name}_parts.sha256") ||
        fail "sha256sum does not accept the Windows build's list of $name"

    mv "$work/linux/$name.bin" "$work/original.bin"
    rm "$work/windows/$name.bin"
    "$linux_cli" verify "$work/windows/${name}_part2.qv" | grep -q "every file matches its checksum" ||
        fail "Linux verifying the Windows set $name"
    on_windows verify "$(windows_path "$work/linux/${name}_part2.qv")" | grep -q "every file matches its checksum" ||
        fail "Windows verifying the Linux set $name"
    "$linux_cli" merge "$work/windows/${name}_part1.qv" | grep -q "every part matched its checksum" ||
        fail "Linux merging the Windows set $name"
    on_windows merge "$(windows_path "$work/linux/${name}_part0.qvo")" | grep -q "every part matched its checksum" ||
        fail "Windows merging the Linux set $name"
    cmp -s "$work/original.bin" "$work/windows/${name}_merged.bin" || fail "the Linux merge of the Windows set $name"
    cmp -s "$work/original.bin" "$work/linux/${name}_merged.bin" || fail "the Windows merge of the Linux set $name"
}

# Latin, Cyrillic and CJK names, in and beyond any one Windows code page; the last set stays
# for the checks below.
for name in 'Größe' 'отчёт' '報告' 'same file'; do
    both_ways "$name"
done

# Linux par2 repairs two deleted parts of the Windows set.
mkdir "$work/repaired"
cp "$work/windows/same file_part"[0-9]* "$work/windows/same file_parts"* "$work/repaired/"
rm "$work/repaired/same file_part3.qv" "$work/repaired/same file_part6.qv"
(cd "$work/repaired" && par2 repair -q "same file_parts.par2" >/dev/null 2>&1) ||
    fail "Linux par2 does not repair the Windows set"
for part in 3 6; do
    cmp -s "$work/windows/same file_part$part.qv" "$work/repaired/same file_part$part.qv" ||
        fail "Linux par2 repaired the Windows set's part $part wrongly"
done

# A list an older Windows build wrote, its names in Windows-1252 (the code page of Wine's
# default locale): Windows still checks the set with it; Linux says what the list is.
mkdir "$work/old"
head -c 100000 /dev/urandom >"$work/old/Größe.bin"
"$linux_cli" split -q "$work/old/Größe.bin" --parts 3 >/dev/null
iconv -f UTF-8 -t CP1252 "$work/old/Größe_parts.sha256" >"$work/old/list" && mv "$work/old/list" "$work/old/Größe_parts.sha256"
on_windows verify "$(windows_path "$work/old/Größe_part1.qv")" | grep -q "every file matches its checksum" ||
    fail "Windows does not check a set with a list in Windows-1252"
inCodePage="quorvanteline-cli: $work/old/Größe_parts.sha256: names the set's files in a Windows code page, not in \
UTF-8; its lines vouch for none of them here"
"$linux_cli" verify "$work/old/Größe_part1.qv" 2>&1 | grep -qxF "$inCodePage" ||
    fail "Linux does not say in the list's line that the list is in a Windows code page"

# A changed part of the Linux set is rebuilt from its recovery data by the Windows merge,
# which leaves the set's files as they are; so is a deleted one.
printf 'x' | dd of="$work/linux/same file_part4.qv" bs=1 seek=10 conv=notrunc status=none
rm "$work/linux/same file_merged.bin"
summary=$(on_windows merge "$(windows_path "$work/linux/same file_part1.qv")" 2>/dev/null) ||
    fail "the Windows merge does not heal a changed part of the Linux set"
[[ $summary == *"rebuilt 'same file_part4.qv' from the recovery data"* ]] ||
    fail "the Windows merge's summary names no rebuilt part: $summary"
cmp -s "$work/original.bin" "$work/linux/same file_merged.bin" || fail "the Windows merge healed the Linux set wrongly"
cp "$work/linux/same file_part4.qv" "$work/changed_part4.qv"
cp "$work/windows/same file_part4.qv" "$work/linux/same file_part4.qv"
rm "$work/linux/same file_part6.qv" "$work/linux/same file_merged.bin"
on_windows merge "$(windows_path "$work/linux/same file_part1.qv")" >/dev/null 2>&1 ||
    fail "the Windows merge does not heal a deleted part of the Linux set"
cmp -s "$work/original.bin" "$work/linux/same file_merged.bin" || fail "the Windows merge rebuilt part 6 wrongly"

# Recovery data that Linux par2 made by hand, under par2's own volume names, is found by the
# Windows build's listing of the set's folder: with the set's own recovery files and
# vol0+1 gone, only vol1+2 (two slices, a name no fixed probe tries) can rebuild two parts.
mkdir "$work/byhand"
cp "$work/windows/same file_part"[0-9]* "$work/windows/same file_parts.sha256" "$work/byhand/"
slice=$((($(stat -c %s "$work/byhand/same file_part1.qv") + 3) / 4 * 4))
(cd "$work/byhand" && par2 create -q -s"$slice" -c3 "same file.par2" "same file_part"*.qv \
    "same file_part0.qvo" >/dev/null 2>&1) || fail "Linux par2 does not protect the set by hand"
[ -f "$work/byhand/same file.vol1+2.par2" ] || fail "Linux par2 wrote no 'same file.vol1+2.par2'"
rm "$work/byhand/same file.vol0+1.par2" "$work/byhand/same file_part2.qv" "$work/byhand/same file_part5.qv"
summary=$(on_windows merge "$(windows_path "$work/byhand/same file_part1.qv")" 2>/dev/null) ||
    fail "the Windows merge does not heal from volumes named as par2 names them: $summary"
[[ $summary == *"rebuilt 'same file_part2.qv' from the recovery data"* ]] ||
    fail "the Windows merge's summary does not name part 2 as rebuilt: $summary"
cmp -s "$work/original.bin" "$work/byhand/same file_merged.bin" ||
    fail "the Windows merge healed the hand-protected set wrongly"

# Without recovery data, a changed part is found on Windows too.
cp "$work/changed_part4.qv" "$work/linux/same file_part4.qv"
cp "$work/windows/same file_part6.qv" "$work/linux/same file_part6.qv"
rm "$work/linux/same file_parts"*.par2
on_windows merge "$(windows_path "$work/linux/same file_part1.qv")" >/dev/null 2>&1
status=$?
[ "$status" -eq 13 ] || fail "the Windows merge of a changed set exits $status, not 13"

[ "$failed" -eq 0 ] && echo "same_list_test: the Windows and Linux lists are the same and check each other's sets"
exit "$failed"
