#!/usr/bin/env bash
# The command line as people type it: options in any order and form, the output folder,
# the summary lines, the failures a user meets, each checked on real files.
# Usage: command_line_test.sh PATH_TO_CLI PATH_TO_CLI_WITHOUT_THREADS
# The second program is the same command line linked with a thread start that always
# fails, as on a system at its process limit.
cli=$(realpath "$1")
nothread=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"

# check NAME STATUS STDOUT STDERR: the last run's exit status and whole streams.
check() {
    local name=$1 status=$2 out=$3 err=$4 good=1
    [ "$got" -eq "$status" ] || { fail "$name: exit $got, expected $status"; good=0; }
    [ "$(cat .out)" = "$out" ] || { fail "$name: stdout:"$'\n'"$(cat .out)"$'\n'"expected:"$'\n'"$out"; good=0; }
    [ "$(cat .err)" = "$err" ] || { fail "$name: stderr:"$'\n'"$(cat .err)"$'\n'"expected:"$'\n'"$err"; good=0; }
    [ "$good" -eq 0 ] || pass
}

run() {
    "$@" >.out 2>.err </dev/null
    got=$?
}

# Runs as a user who owns none of the files here: root passes every permission check, so
# a test that needs one refused runs as nobody.
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
        "$@"
    fi
}

# A fresh folder `in` holding d.bin (3000 bytes) and an empty folder `out`.
fresh() {
    rm -rf in out ./-d* && mkdir in out
    head -c 3000 /dev/urandom >in/d.bin
    cp in/d.bin ./-d.bin
}

# The command lines that mean the same split or merge, in every form GNU tools take.
# NAME|ARGS|FILES: FILES lists what must exist afterwards (and nothing else of the set).
while IFS='|' read -r name args files; do
    fresh
    read -r -a words <<<"$args"
    run "$cli" "${words[@]}"
    good=1
    [ "$got" -eq 0 ] || { fail "$name: exit $got: $(cat .err)"; good=0; }
    for file in $files; do
        [ -f "$file" ] || { fail "$name: $file is missing"; good=0; }
    done
    made=$(ls in/d_part* out/d_* ./-d_* 2>/dev/null | wc -l)
    [ "$made" -eq "$(wc -w <<<"$files")" ] || { fail "$name: $made files made: $(ls in out)"; good=0; }
    [ "$good" -eq 0 ] || pass
done <<'TABLE'
options after the file|split in/d.bin --parts 3|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
options before the file|split --parts 3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
options before the command|--parts 3 split in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
an = value|split --parts=3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
an abbreviated option|split --par 3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
a short option|split -n 3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
a short option with its value joined|split -n3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
a cluster of short options|split -qn3 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
a size|split -s 1 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part3.qv in/d_part0.qvo in/d_parts.sha256
a size with =|split --size=2 in/d.bin|in/d_part1.qv in/d_part2.qv in/d_part0.qvo in/d_parts.sha256
an output folder|split -n 2 -C out in/d.bin|out/d_part1.qv out/d_part2.qv out/d_part0.qvo out/d_parts.sha256
an output folder with =|split --directory=out/ in/d.bin -n 2|out/d_part1.qv out/d_part2.qv out/d_part0.qvo out/d_parts.sha256
-- before a name that starts with a dash|split -n 2 -- -d.bin|./-d_part1.qv ./-d_part2.qv ./-d_part0.qvo ./-d_parts.sha256
TABLE

# A merge into another folder reads the set where it is.
fresh
"$cli" split -q -n 3 in/d.bin >/dev/null
run "$cli" merge -q in/d_part2.qv --directory out
check "merge into a folder" 0 "$ok" ""
cmp -s in/d.bin out/d_merged.bin && [ ! -e in/d_merged.bin ] && pass ||
    fail "the merged file is not whole in out/"

# Per-command help.
while IFS='|' read -r args first; do
    read -r -a words <<<"$args"
    run "$cli" "${words[@]}"
    [ "$got" -eq 0 ] && [ "$(head -n 1 .out)" = "$first" ] && [ ! -s .err ] && pass ||
        fail "help of '$args': exit $got, first line '$(head -n 1 .out)'"
    awk 'length($0) > 79 { bad = 1 } END { exit bad }' .out && pass ||
        fail "help of '$args' has lines wider than 79 columns"
done <<'TABLE'
--help|Usage: quorvanteline-cli COMMAND [OPTION]... FILE
merge --help|Usage: quorvanteline-cli merge [-C DIR] [-q] FILE
verify -h|Usage: quorvanteline-cli verify [-q] FILE
-h split x.bin -n 2|Usage: quorvanteline-cli split (-n N | -s KB) [-C DIR] [-q] FILE
TABLE

# What a split and a merge say they wrote.
rm -rf s && mkdir s && printf 0123456789 >s/ten.bin
run "$cli" split -n 3 s/ten.bin
check "split summary" 0 "$ok
wrote 3 parts of 4 bytes (the last 2 bytes) as ten_part1.qv..ten_part3.qv, ten_part0.qvo and ten_parts.sha256 in $work/s" ""
run "$cli" merge s/ten_part0.qvo
check "merge summary" 0 "$ok
merged $work/s/ten_merged.bin (10 bytes); every part matched its checksum" ""
rm s/ten_parts.sha256
run "$cli" merge s/ten_part0.qvo
check "merge summary without a list" 0 "$ok
merged $work/s/ten_merged.bin (10 bytes); only sizes were checked (no checksum list)" ""
run "$cli" split -n 6 s/ten.bin
check "fewer parts than asked" 0 "$ok
wrote 5 parts of 2 bytes as ten_part1.qv..ten_part5.qv, ten_part0.qvo and ten_parts.sha256 in $work/s
asked for 6 parts; 5 were made, because parts of 2 bytes (10 / 6, rounded up) cover the 10 bytes in 5" ""
printf 0123456789 >s/rec.bin
run "$cli" split -n 2 -r 1 s/rec.bin
check "split summary with one recovery slice" 0 "$ok
wrote 2 parts of 5 bytes as rec_part1.qv..rec_part2.qv, rec_part0.qvo and rec_parts.sha256 in $work/s
recovery data: rec_parts.par2 and rec_parts.vol0+1.par2 in $work/s (par2 repair $work/s/rec_parts.par2 rebuilds any one lost or damaged file)" ""
run "$cli" split -n 2 -r 3 s/rec.bin
check "split summary with three recovery slices" 0 "$ok
wrote 2 parts of 5 bytes as rec_part1.qv..rec_part2.qv, rec_part0.qvo and rec_parts.sha256 in $work/s
recovery data: rec_parts.par2 and rec_parts.vol0+1.par2..rec_parts.vol2+1.par2 in $work/s (par2 repair $work/s/rec_parts.par2 rebuilds any 3 lost or damaged files)" ""
head -c 777777 /dev/zero >s/near.bin
run "$cli" split -n 5 s/near.bin
check "a last part that rounds to the same size" 0 "$ok
wrote 5 parts of 155556 bytes (the last 155553 bytes) as near_part1.qv..near_part5.qv, near_part0.qvo and near_parts.sha256 in $work/s" ""
head -c 2048 /dev/zero >s/big.bin
run "$cli" split -s 2 -C s s/big.bin
check "one part, by size" 0 "$ok
wrote 1 part of 2 KiB as big_part1.qv, big_part0.qvo and big_parts.sha256 in $work/s" ""
run "$cli" split -n 2 s/ten.bin
check "parts of an earlier set above the new one" 0 "$ok
wrote 2 parts of 5 bytes as ten_part1.qv..ten_part2.qv, ten_part0.qvo and ten_parts.sha256 in $work/s" \
    "$p$work/s/ten_part3.qv: left from an earlier split; not part of this set
$p$work/s/ten_part4.qv: left from an earlier split; not part of this set
$p$work/s/ten_part5.qv: left from an earlier split; not part of this set"
[ -f s/ten_part5.qv ] && pass || fail "a part of the earlier set was removed"
run "$cli" split -q -n 2 s/ten.bin
check "quiet keeps the outcome and the warnings" 0 "$ok" \
    "$p$work/s/ten_part3.qv: left from an earlier split; not part of this set
$p$work/s/ten_part4.qv: left from an earlier split; not part of this set
$p$work/s/ten_part5.qv: left from an earlier split; not part of this set"
run "$cli" --quiet merge s/ten_part1.qv
check "quiet merge" 0 "$ok" ""

# The -C folder is where the merge's summary points, and where the set's names must fit.
mkdir -p elsewhere
run "$cli" merge -C elsewhere s/ten_part1.qv
check "merge summary with -C" 0 "$ok
merged $work/elsewhere/ten_merged.bin (10 bytes); every part matched its checksum" ""
long=$(printf 'x%.0s' $(seq 1 $((250 - ${#work} - 1))))
mkdir "$long"
run "$cli" split -n 2 -C "$long" s/ten.bin
check "names too long in the -C folder" 20 "" \
    "${p}s/ten.bin: The names of the parts would be too long; move or rename the file and try again."
[ -z "$(ls "$long")" ] && pass || fail "a set too long for its folder was written"

# The output folder: missing, a file, or the one place a user can write.
fresh
run "$cli" split -n 2 -C nowhere in/d.bin
check "a missing folder" 20 "" "${p}nowhere: No such file or directory"
run "$cli" merge -C in/d.bin in/d_part1.qv
check "a file for a folder" 20 "" "${p}in/d.bin: Not a directory"
run "$cli" split -n 2 -C "" in/d.bin
check "an empty folder name" 20 "" "$p'': No such file or directory"
[ "$(find in out -type f | wc -l)" -eq 1 ] && pass || fail "a refused folder got files: $(ls in out)"

chmod 755 in && chmod 644 in/d.bin && mkdir -p mine && chmod 777 mine
run as_user "$cli" split -q -n 2 in/d.bin
check "a folder the user cannot write" 3 "" "$p$work/in/d_parts.sha256: Permission denied
${p}in/d.bin: Part0.qvo file, which contains the information, could not be created. Please Try again."
rm -f in/d_part0.qvo
run as_user "$cli" split -q -n 2 -C mine in/d.bin
check "into a writable folder from one that is not" 0 "$ok" ""
run as_user "$cli" merge -q -C mine mine/d_part1.qv
cmp -s in/d.bin mine/d_merged.bin && pass || fail "the set in mine/ does not merge back"

# An earlier merged file that cannot be removed (a folder with the sticky bit, the file of
# another user) is named with the reason, not taken for one that is in the way.
rm -rf sticky && mkdir sticky && chmod 1777 sticky
cp mine/d_part* sticky/ && chmod 644 sticky/* && : >sticky/d_merged.bin
if [ "$(id -u)" -eq 0 ]; then
    run as_user "$cli" merge -q sticky/d_part1.qv
    check "an earlier merged file that cannot be removed" 10 "" \
        "$p$work/sticky/d_merged.bin: could not remove the earlier merged file: Operation not permitted
${p}sticky/d_part1.qv: The merged file could not be written; operation unsuccessful."
fi

# Verify names why it cannot read a file, and a last part of the wrong size by number.
rm -rf v && mkdir v && printf 0123456789 >v/r.txt && "$cli" split -q -n 3 v/r.txt >/dev/null
chmod 755 v && chmod 000 v/r_part2.qv
run as_user "$cli" verify v/r_part1.qv
check "an unreadable part" 20 "" "$p$work/v/r_part2.qv: Permission denied
${p}v/r_part1.qv: part 2 is missing
${p}v/r_part1.qv: the parts hold 6 bytes; the original file had 10
${p}v/r_part1.qv: the part set is broken: 1 of 3 parts missing, 0 of the wrong size, 0 not matching their checksums"
chmod 644 v/r_part2.qv && chmod 000 v/r_part0.qvo
run as_user "$cli" verify v/r_part1.qv
check "an unreadable info file" 20 "" "$p$work/v/r_part0.qvo: Permission denied
${p}v/r_part1.qv: Part0.qvo file, which contains the information, could not be found. operation failed.
${p}v/r_part1.qv: the part set is broken"
chmod 644 v/r_part0.qvo && printf 8 >v/r_part3.qv
run "$cli" verify v/r_part1.qv
check "a short last part" 20 "" "${p}v/r_part1.qv: part 3 has the wrong size
${p}v/r_part1.qv: part 3 differs from its checksum
${p}v/r_part1.qv: the parts hold 9 bytes; the original file had 10
${p}v/r_part1.qv: the part set is broken: 0 of 3 parts missing, 1 of the wrong size, 1 not matching their checksums"

# An empty name is shown so that it can be seen; a missing input exits 1, as the help says.
run "$cli" split "" -n 2
check "an empty name to split" 1 "" "$p'': No such file or directory
$p'': Input File cannot be opened"
run "$cli" merge ""
check "an empty name to merge" 5 "" \
    "$p'': The file selected is not valid for merging; please choose files with extensions 'qv' and 'qvo' only"

# No thread for the job: one line with the reason, and nothing written.
fresh
run "$nothread" split -n 2 in/d.bin
check "no thread for a split" 71 "" "${p}in/d.bin: the job's thread could not be started: Resource temporarily unavailable"
"$cli" split -q -n 2 in/d.bin >/dev/null
run "$nothread" merge in/d_part1.qv
check "no thread for a merge" 71 "" \
    "${p}in/d_part1.qv: the job's thread could not be started: Resource temporarily unavailable"
[ ! -e in/d_merged.bin ] && pass || fail "a merge without a thread wrote a file"

finish command_line_test
