#!/usr/bin/env bash
# The Windows command line under Wine: the parse errors in the same words as on Linux, an
# output folder, the summary line, a thread that cannot start, and Ctrl-C during a merge
# and a split (SIGINT sent to the Wine process, which Wine hands on as a console Ctrl-C).
# Runs in the Wine prefix of the environment (WINEPREFIX).
#
# usage: tests/win32/cli_test.sh BUILD_DIR
set -u
BUILD_DIR=$(cd "$1" && pwd -P)
cli="$BUILD_DIR/cli/quorvanteline-cli.exe"
faulty="$BUILD_DIR/tests/cli/quorvanteline-cli-faulty.exe"
nothread="$BUILD_DIR/tests/cli/quorvanteline-cli-nothread.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
p="quorvanteline-cli: "
try="Try 'quorvanteline-cli --help' for more information."

# Wine maps the drive Z: to the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# A Windows path as the messages name it: quoted as coreutils quotes a name, which for a
# path of ':' and '\' and no ' is between single quotes.
quoted_path() { printf "'%s'" "$(windows_path "$1")"; }

fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

# run PROGRAM ARGS...: the exit status in `got`, the streams without CR in .out and .err.
run() {
    wine "$@" >.out.raw 2>.err.raw </dev/null
    got=$?
    tr -d '\r' <.out.raw >.out
    grep -v 'FS volume label and serial are not available' .err.raw | tr -d '\r' >.err
}

# check NAME STATUS STDOUT STDERR
check() {
    local name=$1 status=$2 out=$3 err=$4 good=1
    [ "$got" -eq "$status" ] || { fail "$name: exit $got, expected $status"; good=0; }
    [ "$(cat .out)" = "$out" ] || { fail "$name: stdout '$(cat .out)', expected '$out'"; good=0; }
    [ "$(cat .err)" = "$err" ] || { fail "$name: stderr '$(cat .err)', expected '$err'"; good=0; }
    [ "$good" -eq 0 ] || passed=$((passed + 1))
}

# The parse errors, word for word as glibc's getopt_long words them on Linux.
while IFS='|' read -r message args; do
    read -r -a words <<<"$args"
    run "$cli" "${words[@]}"
    check "'$args'" 64 "" "$p$message
$try"
done <<'TABLE'
unrecognized option '--pieces'|split r.txt --pieces 3
unrecognized option '--pieces=3'|split --pieces=3 r.txt
invalid option -- 'x'|split -x r.txt
invalid option -- 'x'|--quiet split -qx r.txt
option '--size' requires an argument|split r.txt --size
option '--parts' requires an argument|split r.txt --par
option requires an argument -- 'n'|split r.txt -n
option '--quiet' doesn't allow an argument|split r.txt -n 2 --quiet=yes
option '--=2' is ambiguous; possibilities: '--parts' '--size' '--directory' '--recovery' '--quiet' '--help' '--version'|split r.txt --=2
split needs --parts N or --size KB|split r.txt
TABLE

run "$cli" merge --help
[ "$got" -eq 0 ] && [ "$(head -n 1 .out)" = "Usage: quorvanteline-cli merge [-C DIR] [-q] FILE" ] &&
    passed=$((passed + 1)) || fail "merge --help: exit $got: $(head -n 1 .out)"

# An output folder, and what the split says it wrote.
mkdir in out
printf 0123456789 >in/ten.bin
run "$cli" split -n 3 -C "$(windows_path "$work/out")" "$(windows_path "$work/in/ten.bin")"
check "split into a folder" 0 "The operation was successful.
wrote 3 parts of 4 bytes (the last 2 bytes) as ten_part1.qv..ten_part3.qv, ten_part0.qvo and ten_parts.sha256 in $(quoted_path "$work/out")" ""
run "$cli" --directory="$(windows_path "$work/in")" -q merge "$(windows_path "$work/out/ten_part2.qv")"
check "merge into a folder" 0 "The operation was successful." ""
cmp -s in/ten.bin in/ten_merged.bin && passed=$((passed + 1)) || fail "the merged file in in/ is not whole"
run "$cli" split -n 2 -C "$(windows_path "$work/nowhere")" "$(windows_path "$work/in/ten.bin")"
check "a missing folder" 20 "" "$p$(quoted_path "$work/nowhere"): No such file or directory"

# An earlier merged file that is read-only is not removed, and the reason is named.
chmod 444 in/ten_merged.bin
run "$cli" merge -q -C "$(windows_path "$work/in")" "$(windows_path "$work/out/ten_part1.qv")"
check "a read-only earlier merged file" 10 "" "$p$(quoted_path "$work/in/ten_merged.bin"): could not remove the earlier merged file: Permission denied
$p$(quoted_path "$work/out/ten_part1.qv"): The merged file could not be written; operation unsuccessful."
chmod 644 in/ten_merged.bin

# No thread for the job.
run "$nothread" split -n 2 "$(windows_path "$work/in/ten.bin")"
check "no thread" 71 "" "$p$(quoted_path "$work/in/ten.bin"): the job's thread could not be started: Resource temporarily unavailable"

# Ctrl-C while the job is held at its open of part 2: STATUS_CONTROL_C_EXIT (0xC000013A),
# whose low byte the shell sees.
interrupted() {
    local name=$1 watched=$2 expected_err=$3
    shift 3
    QV_FILE_HOLD=$(windows_path "$work/held/report_part2.qv") wine "$faulty" "$@" >.out 2>.err.raw </dev/null &
    local job=$!
    for _ in $(seq 1 400); do
        [ "$(stat -c %s "$watched" 2>/dev/null)" = 1048576 ] && break
        sleep 0.05
    done
    sleep 0.3
    kill -INT "$job"
    wait "$job"
    got=$?
    grep -v 'FS volume label and serial are not available' .err.raw | tr -d '\r' >.err
    [ "$got" -eq $((0xC000013A & 0xff)) ] && passed=$((passed + 1)) || fail "$name: exit $got"
    grep -qF "$expected_err" .err && passed=$((passed + 1)) || fail "$name: stderr $(cat .err)"
}
mkdir held && head -c 3145728 /dev/urandom >held/report.txt
wine "$cli" split -q -n 3 "$(windows_path "$work/held/report.txt")" >/dev/null 2>&1
interrupted "Ctrl-C during a merge" held/report_merged.txt "interrupted; the unfinished merged file was removed" \
    merge "$(windows_path "$work/held/report_part1.qv")"
[ ! -e held/report_merged.txt ] && passed=$((passed + 1)) || fail "Ctrl-C during a merge left the merged file"
rm held/report_part*
interrupted "Ctrl-C during a split" held/report_part1.qv "without an info file the set is incomplete" \
    split -n 3 "$(windows_path "$work/held/report.txt")"
[ ! -e held/report_part0.qvo ] && passed=$((passed + 1)) || fail "Ctrl-C during a split wrote the info file"

echo "win32 cli_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
