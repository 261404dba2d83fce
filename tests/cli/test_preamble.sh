# The preamble every command-line test script shares; each sources it after reading its
# arguments. It stops at the first unset variable, makes a work folder and goes into it
# (made writable again and removed at the end), and keeps the tally: pass, fail MESSAGE,
# and finish NAME, which prints the tally last and sets the exit status.
set -u
work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
p="quorvanteline-cli: "
ok="The operation was successful."

pass() { passed=$((passed + 1)); }
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}
finish() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
