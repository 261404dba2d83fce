#!/usr/bin/env bash
# The license the packages carry is the one LICENSE states: the Debian copyright file's
# Expat text says, word for word, what LICENSE says, for the same holder and year.
#
# usage: tests/package/license_test.sh SOURCE_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 SOURCE_DIR" >&2
    exit 2
fi
license=$1/LICENSE
copyright=$1/packaging/linux/copyright
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

words() { tr -s ' \n' '\n\n' | sed '/^$/d'; }
# LICENSE from its grant to its end.
sed -n '/^Permission is hereby granted/,$p' "$license" | words >"${TMPDIR:-/tmp}/license.$$"
# The copyright file's stand-alone License paragraph: its lines after "License: Expat",
# each indented by one blank, "." standing for an empty line.
awk '/^License: Expat$/ { n++; next } n == 2' "$copyright" | sed 's/^ //; s/^\.$//' | words \
    >"${TMPDIR:-/tmp}/copyright.$$"
trap 'rm -f "${TMPDIR:-/tmp}/license.$$" "${TMPDIR:-/tmp}/copyright.$$"' EXIT
[ -s "${TMPDIR:-/tmp}/license.$$" ] || fail "LICENSE holds no grant"
diff "${TMPDIR:-/tmp}/license.$$" "${TMPDIR:-/tmp}/copyright.$$" || fail "the copyright file's Expat text differs from LICENSE"
grep -q '^MIT License$' "$license" || fail "LICENSE does not name the MIT License"

holder=$(sed -n 's/^Copyright (c) //p' "$license")
[ -n "$holder" ] || fail "LICENSE names no holder"
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"
echo "LICENSE and the Debian copyright file agree: MIT, $holder"
