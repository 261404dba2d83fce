#!/usr/bin/env bash
# The Windows and the Linux build write the same checksum list and the same PAR2 recovery
# files for the same file, byte for byte, each merges the other's set with its list, and
# Linux par2 repairs two parts of the Windows set, whose two recovery slices go through the
# GF(2^16) kernels of each build. Runs the Windows command line under
# Wine (WINEPREFIX as the caller set it).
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

mkdir "$work/linux" "$work/windows"
head -c 3000000 /dev/urandom >"$work/linux/same file.bin"
cp "$work/linux/same file.bin" "$work/windows/same file.bin"

"$linux_cli" split "$work/linux/same file.bin" --parts 7 --recovery 2 >/dev/null || fail "the Linux split"
on_windows split "$(windows_path "$work/windows/same file.bin")" --parts 7 --recovery 2 >/dev/null ||
    fail "the Windows split"
for name in "same file_parts.sha256" "same file_parts.par2" "same file_parts.vol0+1.par2" \
    "same file_parts.vol1+1.par2"; do
    cmp "$work/linux/$name" "$work/windows/$name" || fail "the two builds wrote different files $name"
done
mkdir "$work/repaired"
cp "$work/windows/same file_part"[0-9]* "$work/windows/same file_parts"* "$work/repaired/"
rm "$work/repaired/same file_part3.qv" "$work/repaired/same file_part6.qv"
(cd "$work/repaired" && par2 repair -q "same file_parts.par2" >/dev/null 2>&1) ||
    fail "Linux par2 does not repair the Windows set"
for part in 3 6; do
    cmp -s "$work/windows/same file_part$part.qv" "$work/repaired/same file_part$part.qv" ||
        fail "Linux par2 repaired the Windows set's part $part wrongly"
done
(cd "$work/windows" && sha256sum --quiet --strict -c "same file_parts.sha256") ||
    fail "sha256sum does not accept the Windows build's list"

# Each build merges the other's set, with its list checked.
mv "$work/linux/same file.bin" "$work/original.bin"
rm "$work/windows/same file.bin"
"$linux_cli" merge "$work/windows/same file_part1.qv" >/dev/null || fail "Linux merging the Windows set"
on_windows merge "$(windows_path "$work/linux/same file_part0.qvo")" >/dev/null || fail "Windows merging the Linux set"
cmp -s "$work/original.bin" "$work/windows/same file_merged.bin" || fail "the Linux merge of the Windows set"
cmp -s "$work/original.bin" "$work/linux/same file_merged.bin" || fail "the Windows merge of the Linux set"

# A changed part is found on Windows too.
printf 'x' | dd of="$work/linux/same file_part4.qv" bs=1 seek=10 conv=notrunc status=none
on_windows merge "$(windows_path "$work/linux/same file_part1.qv")" >/dev/null 2>&1
status=$?
[ "$status" -eq 13 ] || fail "the Windows merge of a changed set exits $status, not 13"

[ "$failed" -eq 0 ] && echo "same_list_test: the Windows and Linux lists are the same and check each other's sets"
exit "$failed"
