#!/usr/bin/env bash
# Writes common/unprintable_characters.cpp: the code points that the C library of this
# machine does not count as printable in a UTF-8 locale (iswprint under C.UTF-8), as
# ranges. quotedName (common/quoted_name.cpp) writes such a character byte by byte as
# coreutils does, on every system and whatever the locale. Run it again when a newer C
# library knows a newer Unicode.
#
# usage: scripts/make-unprintable-table.sh [SOURCE_DIR]
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/ranges.c" <<'C'
#include <locale.h>
#include <stdio.h>
#include <wctype.h>
int main(void)
{
    if (setlocale(LC_ALL, "C.UTF-8") == NULL)
        return 1;
    long start = -1;
    for (long c = 0; c <= 0x110000; ++c) {
        const int surrogate = c >= 0xD800 && c <= 0xDFFF;
        const int unprintable = c < 0x110000 && !surrogate && !iswprint((wint_t)c);
        if (unprintable && start < 0)
            start = c;
        if (!unprintable && !surrogate && start >= 0) {
            printf("    {0x%lX, 0x%lX},\n", start, c - 1);
            start = -1;
        }
    }
    return 0;
}
C
cc -o "$work/ranges" "$work/ranges.c"
{
    echo '// Made by scripts/make-unprintable-table.sh from the C library'"'"'s iswprint under C.UTF-8'
    echo "// ($(ldd --version | head -n 1)); do not edit by hand."
    echo '#include "common/unprintable_characters.h"'
    echo
    echo '// clang-format off'
    echo 'const CodePointRange unprintableCharacters[] = {'
    "$work/ranges"
    echo '};'
    echo '// clang-format on'
    echo
    echo 'const std::size_t unprintableCharacterRanges = sizeof unprintableCharacters / sizeof unprintableCharacters[0];'
} >"$source_dir/common/unprintable_characters.cpp"
