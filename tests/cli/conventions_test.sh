#!/usr/bin/env bash
# Checks that quorvanteline-cli behaves as a standard tool: every line on standard error
# starts with the program's name, a usage error is one line and a pointer to --help with
# exit status 64, --version prints the version, and output lost on a full device is a
# failure. Usage: conventions_test.sh PATH_TO_CLI VERSION
cli=$(realpath "$1")
version=$2
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"

program=quorvanteline-cli
try="Try '$program --help' for more information."

# The files the cases read: a file to split, one of 32,768 bytes (more parts of a byte than
# recovery data holds), a whole set, a set without its part 2, a set
# whose part 2 is one byte short and a set whose info file holds no valid record.
printf 0123456789 >r.txt
truncate -s 32768 big.bin
mkdir sets
for name in whole gone short; do
    printf 0123456789 >"sets/$name.txt"
    "$cli" split "sets/$name.txt" --parts 5 >/dev/null || fail "cannot split sets/$name.txt"
done
rm sets/gone_part2.qv
printf 2 >sets/short_part2.qv
printf garbage >sets/bad_part0.qvo

# Each case: NAME|STATUS|STDOUT|STDERR|ARGS.
# STDOUT is the exact output, @help for the help (checked after the table) or @full to send
# standard output to /dev/full. STDERR lists the lines expected on standard error, split by
# \n; each gets the "quorvanteline-cli: " prefix, except @try, the line that points to --help.
# Every line on standard error must be one of them.
full="write error on standard output: No space left on device"
statuses=""
while IFS='|' read -r name status out err args; do
    read -r -a words <<<"$args"
    if [ "$out" = "@full" ]; then
        "$cli" "${words[@]}" >/dev/full 2>.err </dev/null
    else
        "$cli" "${words[@]}" >.out 2>.err </dev/null
    fi
    got=$?
    statuses="$statuses $status"
    ok=1
    [ "$got" -eq "$status" ] || { fail "$name: exit $got, expected $status"; ok=0; }

    expected=()
    if [ -n "$err" ]; then
        while IFS= read -r line; do
            if [ "$line" = "@try" ]; then expected+=("$try"); else expected+=("$program: $line"); fi
        done <<<"${err//\\n/$'\n'}"
    fi
    mapfile -t lines <.err
    [ "${#lines[@]}" -eq "${#expected[@]}" ] ||
        { fail "$name: ${#lines[@]} lines on stderr, expected ${#expected[@]}: $(cat .err)"; ok=0; }
    for i in "${!expected[@]}"; do
        [ "${lines[i]-}" = "${expected[i]}" ] ||
            { fail "$name: stderr line $((i + 1)) is '${lines[i]-}', expected '${expected[i]}'"; ok=0; }
    done

    case $out in
    @full) ;;
    @help) cp .out help.txt ;;
    *) [ "$(cat .out)" = "${out//@version/$version}" ] ||
        { fail "$name: stdout '$(cat .out)', expected '${out//@version/$version}'"; ok=0; } ;;
    esac
    [ "$ok" -eq 1 ] && pass
done <<'TABLE'
no command|64||missing command\n@try|
unknown command|64||unknown command 'cut'\n@try|cut r.txt
a command without its file|64||missing FILE after 'verify'\n@try|verify
an unknown long option|64||unrecognized option '--pieces'\n@try|split r.txt --pieces 3
an unknown long option with a value|64||unrecognized option '--pieces=3'\n@try|split --pieces=3 r.txt
an unknown short option|64||invalid option -- 'x'\n@try|split -x r.txt
an unknown letter in a cluster|64||invalid option -- 'x'\n@try|--quiet split -qx r.txt
two unknown options: the first is named|64||invalid option -- 'x'\n@try|split -x -y r.txt
a long option without its value|64||option '--size' requires an argument\n@try|split r.txt --size
an abbreviated option without its value|64||option '--parts' requires an argument\n@try|split r.txt --par
a short option without its value|64||option requires an argument -- 'n'\n@try|split r.txt -n
a value for an option that takes none|64||option '--quiet' doesn't allow an argument\n@try|split r.txt -n 2 --quiet=yes
an option name that fits several|64||option '--=2' is ambiguous; possibilities: '--parts' '--size' '--directory' '--recovery' '--quiet' '--help' '--version'\n@try|split r.txt --=2
no option|64||split needs --parts N or --size KB\n@try|split r.txt
both options|64||split takes --parts N or --size KB, not both\n@try|split r.txt -n 2 -s 1
an option of another command|64||option '--parts' does not go with merge\n@try|merge r_part1.qv -n 2
a folder for verify|64||option '--directory' does not go with verify\n@try|verify r_part1.qv -C .
a word where the option was|64||extra argument 'three'\n@try|split r.txt three
an extra argument after merge|64||extra argument 'b'\n@try|merge a b
an extra argument after split|64||extra argument 'now'\n@try|split r.txt --parts 2 now
help|0|@help||--help
short help|0|@help||-h
help wins over a bad line|0|@help||--pieces --help
version|0|quorvanteline-cli @version||--version
short version|0|quorvanteline-cli @version||-V
version after a command|0|quorvanteline-cli @version||merge x -V
help on a full device|74|@full|write error on standard output: No space left on device|--help
version on a full device|74|@full|write error on standard output: No space left on device|--version
split outcome on a full device|74|@full|write error on standard output: No space left on device|split r.txt --parts 2
verify outcome on a full device|74|@full|write error on standard output: No space left on device|verify sets/whole_part0.qvo
merge outcome on a full device|74|@full|write error on standard output: No space left on device|merge sets/whole_part1.qv
a refused value|20||r.txt: Not an acceptable value|split r.txt --parts 0
a refused text|20||r.txt: Please write positive integers only|split r.txt --size 1e3
more recovery slices than files|20||r.txt: --recovery takes 1 to 3 for this set: recovery slices, each rebuilding one lost or damaged file, at most 100 and at most the set's files (its parts and its info file)|split r.txt -n 2 --recovery=4
more parts than recovery data holds|20||big.bin: With recovery data a file can be split into at most 32,767 parts|split big.bin -n 32768 -r 1
recovery for a merge|64||option '--recovery' does not go with merge\n@try|merge r_part1.qv -r 1
a refused count|20||r.txt: Selected value for Number of Parts is too large; can't continue.|split r.txt --parts 11
a file that cannot be opened|1||absent.txt: No such file or directory\nabsent.txt: Input File cannot be opened|split absent.txt --parts 2
a whole set|0|The part set is whole: 5 parts, 10 bytes; every file matches its checksum.||verify sets/whole_part3.qv
a set without part 2|20||sets/gone_part1.qv: part 2 is missing\nsets/gone_part1.qv: the parts hold 8 bytes; the original file had 10\nsets/gone_part1.qv: the part set is broken: 1 of 5 parts missing, 0 of the wrong size, 0 not matching their checksums|verify sets/gone_part1.qv
a part of the wrong size|20||sets/short_part0.qvo: part 2 has the wrong size\nsets/short_part0.qvo: part 2 differs from its checksum\nsets/short_part0.qvo: the parts hold 9 bytes; the original file had 10\nsets/short_part0.qvo: the part set is broken: 0 of 5 parts missing, 1 of the wrong size, 1 not matching their checksums|verify sets/short_part0.qvo
an invalid info file|20||sets/bad_part4.qv: part0.qvo does not contain valid information; operation failed.\nsets/bad_part4.qv: the part set is broken|verify sets/bad_part4.qv
a merge of a file of no set|5||r.txt: The file selected is not valid for merging; please choose files with extensions 'qv' and 'qvo' only|merge r.txt
TABLE

[ -e r_part2.qv ] && pass || fail "the split whose outcome was lost did not run"
[ -e big_part1.qv ] && fail "a split refused for its recovery data wrote a part" || pass

# The help lists every command, every option and every exit status met above.
for text in "split -n N FILE" "split -s KB FILE" "merge FILE" "verify FILE" "-n, --parts=N" "-s, --size=KB" \
    "-C, --directory=DIR" "-q, --quiet" "-h, --help" "-V, --version" "Exit status:"; do
    grep -qF -- "$text" help.txt && pass || fail "the help lacks '$text'"
done
for status in $(tr ' ' '\n' <<<"$statuses" | sort -un); do
    grep -qE "^ *$status  [a-z]" help.txt && pass || fail "the help lacks exit status $status"
done

finish conventions_test
