#!/usr/bin/env bash
# A failed job names every file it could not use, with the reason, then the outcome.
# Usage: failures_test.sh PATH_TO_CLI PATH_TO_CLI_WITH_FILE_FAULTS
# The second program is the same command line linked with the file-call double
# (tests/support/faulty_file_calls.h), configured through QV_FILE_FAULT, for faults the
# file system cannot make on demand, such as a full device.
cli=$(realpath "$1")
faulty=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"
notCreated="One or more output files could not be created. The operation might not be fully successful."
partMissing="One or more input files couldn't be found. The operation might not be fully successful."
infoMissing="Part0.qvo file, which contains the information, could not be found. operation failed."
notWritten="The merged file could not be written; operation unsuccessful."

# A fresh directory holding report.txt, 6000 bytes, and, with "set", its set of 3 parts.
fresh() {
    rm -rf "$work/d" && mkdir "$work/d" && cd "$work/d" || exit 1
    head -c 6000 /dev/zero | tr '\0' 'x' >report.txt
    if [ "${1:-}" = set ]; then "$cli" split report.txt --parts 3 >/dev/null || exit 1; fi
}

# check NAME STATUS EXPECTED_STDERR: compares the last run's exit status and whole stderr.
check() {
    local name=$1 status=$2 expected=$3
    if [ "$got" -eq "$status" ] && [ "$(cat "$work/err")" = "$(printf '%s' "$expected")" ]; then
        pass
    else
        echo "FAIL: $name: exit $got (expected $status); stderr:"
        cat "$work/err"
        echo "--- expected:"
        printf '%s\n' "$expected"
        failed=$((failed + 1))
    fi
}

# run PROGRAM ARGS...: runs in the current directory with stdin closed.
run() {
    "$@" >/dev/null 2>"$work/err" </dev/null
    got=$?
}

d="$work/d"

fresh
QV_FILE_FAULT=openToWrite:report_part2.qv:EACCES run "$faulty" split report.txt --parts 3
check "unwritable part" 2 "$p$d/report_part2.qv: Permission denied
${p}report.txt: $notCreated"

fresh
QV_FILE_FAULT=writeOnce:report_part2.qv:ENOSPC run "$faulty" split report.txt --parts 3
check "full device" 2 "$p$d/report_part2.qv: No space left on device
${p}report.txt: $notCreated"

fresh set
QV_FILE_FAULT=writeOnce:report_merged.txt:ENOSPC run "$faulty" merge report_part1.qv
check "full device in a merge" 10 "$p$d/report_merged.txt: No space left on device
${p}report_part1.qv: $notWritten"

fresh
ln -s report.txt report_part2.qv
run "$cli" split report.txt --parts 3
check "a link at a part name" 2 "$p$d/report_part2.qv: is a symbolic link; not written through
${p}report.txt: $notCreated"

fresh
ln report.txt report_part0.qvo
run "$cli" split report.txt --parts 3
# An earlier info file is removed before part 1, whatever other names it has: the input
# keeps its own name and bytes.
check "a hard link to the input at the info name" 0 ""
if [ "$(cat report.txt)" = "$(head -c 6000 /dev/zero | tr '\0' 'x')" ]; then
    pass
else
    echo "FAIL: the input lost its bytes"
    failed=$((failed + 1))
fi

fresh
mkdir folder.txt
run "$cli" split folder.txt --parts 2
check "directory as input" 1 "${p}folder.txt: Is a directory
${p}folder.txt: Input File cannot be opened"

fresh
mkfifo pipe.txt
run "$cli" split pipe.txt --parts 2
check "FIFO as input" 1 "${p}pipe.txt: is not a regular file
${p}pipe.txt: Input File cannot be opened"

fresh set
rm report_part2.qv
run "$cli" merge report_part1.qv
check "missing part in a merge" 7 "$p$d/report_part2.qv: No such file or directory
${p}report_part1.qv: part 2 is missing
${p}report_part1.qv: $partMissing"

fresh set
rm report_part1.qv report_part3.qv
run "$cli" merge report_part0.qvo
check "two missing parts" 7 "$p$d/report_part1.qv: No such file or directory
${p}report_part0.qvo: 1 more file could not be used
${p}report_part0.qvo: part 1 is missing
${p}report_part0.qvo: part 3 is missing
${p}report_part0.qvo: $partMissing"

fresh set
rm report_part0.qvo
run "$cli" merge report_part1.qv
check "info file missing" 4 "$p$d/report_part0.qvo: No such file or directory
${p}report_part1.qv: $infoMissing"

fresh set
mkdir report_merged.txt
run "$cli" merge report_part1.qv
check "a directory at the merged name" 10 "$p$d/report_merged.txt: Is a directory
${p}report_part1.qv: $notWritten"

fresh
mkfifo report_part2.qv
run "$cli" split report.txt --parts 3
check "a FIFO at a part name" 2 "$p$d/report_part2.qv: is not a regular file
${p}report.txt: $notCreated"

# A report lists the first 20 parts of a kind, then counts the rest.
fresh
"$cli" split report.txt --parts 30 >/dev/null || exit 1
rm report_part{2..26}.qv
run "$cli" verify report_part1.qv
check "many parts missing" 20 "$(for n in {2..21}; do echo "${p}report_part1.qv: part $n is missing"; done)
${p}report_part1.qv: 5 more parts are missing
${p}report_part1.qv: the parts hold 1000 bytes; the original file had 6000
${p}report_part1.qv: the part set is broken: 25 of 30 parts missing, 0 of the wrong size, 0 not matching their checksums"

fresh set
: >report_part3.qv
run "$cli" verify report_part1.qv
check "an empty last part in verify" 20 "${p}report_part1.qv: part 3 has the wrong size
${p}report_part1.qv: part 3 differs from its checksum
${p}report_part1.qv: the parts hold 4000 bytes; the original file had 6000
${p}report_part1.qv: the part set is broken: 0 of 3 parts missing, 1 of the wrong size, 1 not matching their checksums"
run "$cli" merge report_part1.qv
check "an empty last part in a merge" 13 "$p$d/report_part3.qv: is not as it was split
${p}report_part1.qv: part 3 has the wrong size
${p}report_part1.qv: part 3 differs from its checksum
${p}report_part1.qv: A part of the set is not as it was split; the merged file is not the original."
rm report_parts.sha256
run "$cli" merge report_part1.qv
check "an empty last part in a merge without a list" 13 "$p$d/report_part3.qv: is not as it was split
${p}report_part1.qv: part 3 has the wrong size
${p}report_part1.qv: A part of the set is not as it was split; the merged file is not the original."

# A changed part is named before a changed info file, as verify names them.
fresh set
printf y | dd of=report_part2.qv bs=1 seek=10 conv=notrunc status=none
printf '\nmore' >>report_part0.qvo
run "$cli" merge report_part1.qv
check "part 2 and the info file changed" 13 "$p$d/report_part2.qv: is not as it was split
${p}report_part1.qv: part 2 differs from its checksum
${p}report_part1.qv: the info file differs from its checksum
${p}report_part1.qv: A part of the set is not as it was split; the merged file is not the original."
run "$cli" verify report_part1.qv
check "part 2 and the info file changed, verify" 20 "${p}report_part1.qv: part 2 differs from its checksum
${p}report_part1.qv: the info file differs from its checksum
${p}report_part1.qv: the part set is broken: 0 of 3 parts missing, 0 of the wrong size, 1 not matching their checksums"

# A failed name longer than any path the program takes (a set whose info file records a
# long extension) is named whole.
fresh
stem=$(printf 's%.0s' $(seq 1 $((250 - ${#d} - 1 - 10))))
printf 0123456789 >"$stem.e"
"$cli" split -q -n 2 "$stem.e" >/dev/null || exit 1
ext=.$(printf 'x%.0s' $(seq 1 30))
python3 -c 'import sys; open(sys.argv[1], "wb").write(bytes(c ^ 0x80 for c in sys.argv[2].encode()))' \
    "${stem}_part0.qvo" "Quorvanteline v 1.0.2$ext.10"
run "$cli" merge "${stem}_part1.qv"
check "a failed name longer than a path" 10 "$p$d/${stem}_merged$ext: File name too long
$p${stem}_part1.qv: $notWritten"

# Parts left by an earlier split into more parts: the first 20 are named, the rest counted.
fresh
"$cli" split report.txt --parts 25 >/dev/null || exit 1
run "$cli" split -q report.txt --parts 2
check "22 leftover parts" 0 "$(for n in {3..22}; do echo "$p$d/report_part$n.qv: left from an earlier split; not part of this set"; done)
${p}3 more files of higher part numbers are left from an earlier split"

# Under a file-size limit of 1 KiB, with SIGXFSZ at its default, writes fail and the
# program says so instead of being killed.
fresh
(trap - XFSZ; ulimit -f 1; run "$cli" split report.txt --parts 3; exit "$got")
got=$?
check "file-size limit in a split" 2 "$p$d/report_part1.qv: File too large
${p}report.txt: 2 more files could not be used
${p}report.txt: $notCreated"

fresh set
(trap - XFSZ; ulimit -f 1; run "$cli" merge report_part1.qv; exit "$got")
got=$?
check "file-size limit in a merge" 10 "$p$d/report_merged.txt: File too large
${p}report_part1.qv: $notWritten"

finish failures_test
