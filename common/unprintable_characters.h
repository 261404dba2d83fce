#pragma once
#include <cstddef>
#include <cstdint>

// The code points that a terminal cannot show as they are: controls, line and paragraph
// separators, and those Unicode has not assigned, as the C library's iswprint judges them
// in a UTF-8 locale. Ascending ranges, both ends included, neither overlapping nor
// touching another (a range may span the surrogates, which are no characters).
struct CodePointRange {
    uint32_t first;
    uint32_t last;
};

extern const CodePointRange unprintableCharacters[];
extern const std::size_t unprintableCharacterRanges;
