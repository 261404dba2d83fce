#!/usr/bin/env bash
# Every message of the command line that names a file quotes it as coreutils does: the line
# for a missing file is the one `cat` prints for the same name (coreutils, LC_ALL=C.UTF-8),
# under any locale of ours; a failed merge and verify, the list's lines and the summaries
# of a set whose names need quotes, line for line.
# usage: quoting_test.sh PATH_TO_CLI
cli=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"

# same NAME GOT EXPECTED
same() {
    if [ "$2" = "$3" ]; then
        pass
    else
        fail "$1: got"
        printf '%s\n--- expected:\n%s\n' "$2" "$3"
    fi
}

# The missing file's line, against coreutils' own for the same name. The names: plain,
# space, colon, quote, newline, empty, bytes that are not UTF-8, printable UTF-8, a line
# separator (unprintable), and a quote in a name that ends unprintable.
names=(plain.txt 'my file.txt' 'a:b.txt' "it's.txt" $'new\nline.txt' '' $'\xe9t\xe9.txt' 'Größe.txt' 'отчёт'
    '報告' $'tab\there' '#x' 'a{b' '{' $'ls\xe2\x80\xa8' $'a\'b\x01' "a'b{c")
for name in "${names[@]}"; do
    coreutils=$(LC_ALL=C.UTF-8 cat -- "$name" 2>&1 >/dev/null)
    for locale in C C.UTF-8; do
        ours=$(LC_ALL=$locale "$cli" split -n 2 -- "$name" 2>&1 >/dev/null | head -n 1)
        same "$(printf '%q' "$name") under $locale" "$ours" "${coreutils/#cat: /$p}"
    done
done

# A set whose names need quotes: what the split says it wrote, what a merge and verify say
# of a missing part.
head -c 5000 /dev/zero >"it's x.bin"
same "split summary" "$("$cli" split -n 3 "it's x.bin")" "The operation was successful.
wrote 3 parts of 1667 bytes (the last 1666 bytes) as \"it's x_part1.qv\"..\"it's x_part3.qv\", \"it's x_part0.qvo\" and \"it's x_parts.sha256\" in $work"
mkdir 'a b' && head -c 10 /dev/zero >'a b/new
line.bin'
same "split summary in a folder with a space" "$("$cli" split -n 2 -C 'a b' 'a b/new
line.bin' | tail -n 1)" "wrote 2 parts of 5 bytes as 'new'\$'\\n''line_part1.qv'..'new'\$'\\n''line_part2.qv', 'new'\$'\\n''line_part0.qvo' and 'new'\$'\\n''line_parts.sha256' in '$work/a b'"
rm "it's x_part2.qv"
same "merge of a set without part 2" "$("$cli" merge "it's x_part1.qv" 2>&1 >/dev/null)" "$p\"$work/it's x_part2.qv\": No such file or directory
$p\"it's x_part1.qv\": part 2 is missing
$p\"it's x_part1.qv\": One or more input files couldn't be found. The operation might not be fully successful."
same "verify of a set without part 2" "$("$cli" verify "it's x_part0.qvo" 2>&1 >/dev/null)" "$p\"it's x_part0.qvo\": part 2 is missing
$p\"it's x_part0.qvo\": the parts hold 3333 bytes; the original file had 5000
$p\"it's x_part0.qvo\": the part set is broken: 1 of 3 parts missing, 0 of the wrong size, 0 not matching their checksums"
same "merge summary" "$("$cli" merge 'a b/new
line_part1.qv' | tail -n 1)" "merged '$work/a b/new'\$'\\n''line_merged.bin' (10 bytes); every part matched its checksum"

# The list's lines name the list and the files it lacks a line for, quoted.
head -c 3000 /dev/zero >"x's.bin"
"$cli" split -q -n 3 "x's.bin" >/dev/null
grep -v part3 "x's_parts.sha256" >list && mv list "x's_parts.sha256"
noLine="$p\"$work/x's_parts.sha256\": holds no line for \"x's_part3.qv\""
same "verify of a set whose list lacks a line" "$("$cli" verify "x's_part1.qv" 2>&1 >/dev/null)" "$noLine
$p\"x's_part1.qv\": the part set is broken: 0 of 3 parts missing, 0 of the wrong size, 0 not matching their \
checksums, 1 files without a line in the list"
same "merge of a set whose list lacks a line" "$("$cli" merge "x's_part1.qv" 2>&1 >/dev/null)" "$noLine
$p\"x's_part1.qv\": A part of the set is not as it was split; the merged file is not the original."

finish quoting_test
