# shellcheck shell=bash
# The preamble the PAR2 test scripts share; each sources it after reading its arguments.
# It needs par2cmdline, makes a work folder ($work, removed at the end) and counts the
# failures: fail MESSAGE, and finish NAME, which says whether all passed and sets the exit
# status.
command -v par2 >/dev/null || { echo "par2 (par2cmdline) is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
    [ "$failures" -eq 0 ] && echo "$1 passed"
    exit $((failures > 0))
}
