#!/usr/bin/env bash
# The checksum list through the command line: sha256sum checks every list a split writes,
# merge and verify take lists that sha256sum writes, in any order, and a table of damaged
# sets never merges to success. With a second program, a build that knows no checksum list
# (an earlier version), it also checks that such a build merges a set with a list.
# Usage: checksum_test.sh PATH_TO_CLI [PATH_TO_A_CLI_WITHOUT_LISTS]
cli=$(realpath "$1")
older=${2:+$(realpath "$2")}
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"
changed="A part of the set is not as it was split; the merged file is not the original."

check() { # NAME CONDITION...: passes when the command succeeds
    local name=$1
    shift
    if "$@"; then pass; else fail "$name"; fi
}
# run ARGS...: the tool in the current directory; status in $got, streams in .out and .err.
run() {
    "$cli" "$@" >"$work/.out" 2>"$work/.err" </dev/null
    got=$?
}

# Every list a split writes passes sha256sum -c, whatever the names hold, and names every
# part and the info file in order, with LF ends.
mkdir names && cd names || exit 1
head -c 300000 /dev/urandom >plain.bin
cp plain.bin 'with space.bin'
cp plain.bin 'back\slash.bin'
cp plain.bin "$(printf 'line\nend.bin')"
cp plain.bin "$(printf 'carriage\rreturn.bin')"
cp plain.bin 'caf'$'\xc3\xa9''.bin'
for input in *.bin; do
    stem=${input%.bin}
    run split "$input" --parts 7
    check "split $input" [ "$got" -eq 0 ]
    check "sha256sum -c accepts the list of $input" sha256sum --quiet --strict -c "${stem}_parts.sha256"
    check "the list of $input has 8 lines, LF ends" [ "$(grep -c '' "${stem}_parts.sha256")" -eq 8 ]
    check "no CR in the list of $input" [ "$(tr -cd '\r' <"${stem}_parts.sha256" | wc -c)" -eq 0 ]
    run merge "${stem}_part3.qv"
    check "merge of $input with its list" [ "$got" -eq 0 ]
    check "merged $input is the original" cmp -s plain.bin "${stem}_merged.bin"
done
grep -q '^\\' 'back\slash_parts.sha256' && pass || fail "an escaped name starts its line with a backslash"
cd "$work" || exit 1

# Lists that sha256sum writes, text and binary mode, in any order, CR LF ends, and as
# editors and shells save them (a UTF-8 mark, UTF-16 with its mark, ./NAME): merge and
# verify accept them, with every line checked.
mkdir theirs && cd theirs || exit 1
head -c 200000 /dev/urandom >t.bin
"$cli" split t.bin --parts 5 >/dev/null
for form in text binary shuffled crlf utf8-mark utf16le utf16be dot-slash; do
    case $form in
    text) sha256sum t_part*.qv t_part0.qvo >t_parts.sha256 ;;
    binary) sha256sum -b t_part*.qv t_part0.qvo >t_parts.sha256 ;;
    shuffled) sha256sum t_part0.qvo t_part*.qv | sort -r >t_parts.sha256 ;;
    crlf) sha256sum -b t_part*.qv t_part0.qvo | sed 's/$/\r/' >t_parts.sha256 ;;
    utf8-mark) { printf '\xef\xbb\xbf'; sha256sum t_part*.qv t_part0.qvo; } >t_parts.sha256 ;;
    utf16le) { printf '\xff\xfe'; sha256sum t_part*.qv t_part0.qvo | sed 's/$/\r/' | iconv -t UTF-16LE; } >t_parts.sha256 ;;
    utf16be) { printf '\xfe\xff'; sha256sum t_part*.qv t_part0.qvo | iconv -t UTF-16BE; } >t_parts.sha256 ;;
    dot-slash) sha256sum ./t_part*.qv ./t_part0.qvo >t_parts.sha256 ;;
    esac
    run verify t_part1.qv
    check "verify accepts a $form list" [ "$got" -eq 0 ]
    check "verify says the $form list was checked" grep -qF "every file matches its checksum" "$work/.out"
    rm -f t_merged.bin
    run merge t_part1.qv
    check "merge accepts a $form list" [ "$got" -eq 0 ]
    check "merge says the $form list was checked" grep -qF "every part matched its checksum" "$work/.out"
    check "the $form list's merge is the original" cmp -s t.bin t_merged.bin
done
rm t_parts.sha256
run verify t_part1.qv
check "verify without a list checks sizes only" grep -qF "sizes only, the set has no checksum list" "$work/.out"
cd "$work" || exit 1

# Damaged sets: each case runs in a fresh copy of one set of 5 parts of 1000 bytes.
head -c 4500 /dev/urandom >orig.bin
mkdir clean && cp orig.bin clean/d.bin && (cd clean && "$cli" split d.bin --parts 5 >/dev/null && rm d.bin)
flip() { printf '\x00' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; cmp -s "$1" "../clean/$1" || return 0
         printf '\x01' | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
damage() {
    case $1 in
    intact) ;;
    flip-first) flip d_part1.qv 0 ;;
    flip-middle) flip d_part3.qv 500 ;;
    flip-last) flip d_part5.qv 499 ;;
    swap) mv d_part2.qv x && mv d_part3.qv d_part2.qv && mv x d_part3.qv ;;
    link-part) rm d_part4.qv && ln -s d_part2.qv d_part4.qv ;;
    link-merged) rm d_part3.qv && ln -s d_merged.bin d_part3.qv ;;
    move-byte) head -c 1 d_part2.qv >>d_part1.qv && tail -c +2 d_part2.qv >x && mv x d_part2.qv ;;
    no-line) grep -v d_part3.qv d_parts.sha256 >x && mv x d_parts.sha256 ;;
    bad-line) sed -i '2s/  / /' d_parts.sha256 ;;
    two-lines) echo "$(printf '%064d' 0)  d_part2.qv" >>d_parts.sha256 ;;
    other-set) sed -i 's/ d_/ e_/' d_parts.sha256 ;;
    no-list) rm d_parts.sha256 ;;
    list-dir) rm d_parts.sha256 && mkdir d_parts.sha256 ;;
    empty-list) : >d_parts.sha256 ;;
    utf16-no-mark) iconv -t UTF-16LE d_parts.sha256 >x && mv x d_parts.sha256 ;;
    missing) rm d_part4.qv && flip d_part1.qv 3 ;;
    esac
}
# A list that cannot vouch for the set is named, never the parts: no good part is called
# damaged on its word.
blamesNoPart() { ! grep -qE "part [0-9]+ differs|_part[0-9]+\.qv: is not as it was split" "$work/.out" "$work/.err"; }
while IFS='|' read -r case status verify message; do
    rm -rf "case" && cp -a clean "case" && cd "case" || exit 1
    damage "$case"
    run verify d_part1.qv
    check "$case: verify exits $verify (got $got)" [ "$got" -eq "$verify" ]
    case $case in no-line | other-set | list-dir | empty-list | utf16-no-mark | bad-line)
        check "$case: verify says '$message'" grep -qF "$message" "$work/.err"
        check "$case: verify blames no part" blamesNoPart ;;
    esac
    run merge d_part0.qvo
    check "$case: merge exits $status (got $got)" [ "$got" -eq "$status" ]
    check "$case: merge says '$message'" grep -qF "$message" "$work/.out" "$work/.err"
    case $case in no-line | other-set | list-dir | empty-list | utf16-no-mark | bad-line)
        check "$case: merge blames no part" blamesNoPart
        check "$case: merge keeps its merged file" cmp -s ../orig.bin d_merged.bin ;;
    esac
    if [ "$got" -eq 0 ]; then
        check "$case: a merge in success is the original" cmp -s ../orig.bin d_merged.bin
    fi
    cd "$work" || exit 1
done <<TABLE
intact|0|0|$ok
flip-first|13|20|$changed
flip-middle|13|20|d_part3.qv: is not as it was split
flip-last|13|20|$changed
swap|13|20|d_part2.qv: is not as it was split
link-part|13|20|d_part4.qv: is not as it was split
link-merged|7|20|d_part3.qv: is the merged file itself
move-byte|13|20|$changed
no-line|13|20|d_parts.sha256: holds no line for d_part3.qv
bad-line|13|20|d_parts.sha256: holds no line for d_part2.qv
two-lines|13|20|$changed
other-set|13|20|d_parts.sha256: holds no line for any file of the set
no-list|0|0|$ok
list-dir|7|20|d_parts.sha256: Is a directory
empty-list|13|20|d_parts.sha256: holds no line in the sha256sum format
utf16-no-mark|13|20|d_parts.sha256: holds no line in the sha256sum format
missing|7|20|couldn't be found
TABLE

if [ -n "$older" ]; then
    mkdir older && cd older || exit 1
    head -c 1000000 /dev/urandom >o.bin
    "$cli" split o.bin --parts 6 >/dev/null
    mv o.bin ../o-original.bin
    "$older" merge o_part2.qv >/dev/null
    check "a build without lists merges a set with a list" cmp -s ../o-original.bin o_merged.bin
    cd "$work" || exit 1
fi

finish checksum_test
