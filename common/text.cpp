/*
 * Checks text: isDigitsOnly scans a NUL-terminated string for digits, decodeUtf8 reads one UTF-8
 * character or returns 0 on a malformed one, and isValidUtf8 calls decodeUtf8 and drops each
 * decoded prefix until the view is empty or a call returns 0.
 */
#include "common/text.h"

namespace {

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool isDigitsOnly(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

std::size_t decodeUtf8(std::string_view text, uint32_t& codePoint)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // The length a lead byte announces, and the least code point of that length.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || lead > 0xF4 || text.size() < length)
        return 0;
    // The mask keeps the lead's payload bits: length 2 gives 0x7F >> 2 = 0x1F, the five bits after
    // 110.
    uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuationByte(byte))
            return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // An overlong form fails here: C0 80 decodes to 0, below least[2] = 0x80.
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

bool isValidUtf8(std::string_view text)
{
    uint32_t codePoint = 0;
    while (!text.empty()) {
        const std::size_t length = decodeUtf8(text, codePoint);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}
