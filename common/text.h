#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// True when every character of the NUL-terminated `text` is one of the digits 0 to 9.
// The empty text passes.
bool isDigitsOnly(const char* text);

// The length (1 to 4) of the UTF-8 character that `text` starts with, its code point in
// `codePoint`; 0 when `text` is empty or starts with no character: a byte that cannot
// begin one, a sequence cut short, an overlong form, a surrogate or a value beyond
// U+10FFFF.
std::size_t decodeUtf8(std::string_view text, uint32_t& codePoint);

// True when `text` is UTF-8 from end to end (the empty text is).
bool isValidUtf8(std::string_view text);
