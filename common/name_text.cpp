#include "common/name_text.h"

#include "common/text.h"
#include "common/unprintable_characters.h"

#include <algorithm>
#include <cstdint>

namespace {

// One piece of a name: a whole UTF-8 character, or a single byte that begins none.
struct NamePiece {
    std::string_view bytes;
    bool printable;
};

bool isPrintable(uint32_t codePoint)
{
    const CodePointRange* const end = unprintableCharacters + unprintableCharacterRanges;
    const CodePointRange* const range = std::lower_bound(
        unprintableCharacters, end, codePoint, [](const CodePointRange& r, uint32_t c) { return r.last < c; });
    return range == end || codePoint < range->first;
}

NamePiece pieceAt(std::string_view name, std::size_t at)
{
    uint32_t codePoint = 0;
    const std::size_t length = decodeUtf8(name.substr(at), codePoint);
    if (length == 0)
        return {name.substr(at, 1), false};
    return {name.substr(at, length), isPrintable(codePoint)};
}

// True for the printable ASCII signs that the shell would take for something else, as
// coreutils judges them in a name of `length` bytes: '#' and '~' at its start, '{' and '}'
// as the whole name, and ':' too (a name is often followed by one in a message).
bool isShellSpecial(char c, std::size_t at, std::size_t length)
{
    if (c == '#' || c == '~')
        return at == 0;
    if (c == '{' || c == '}')
        return length == 1;
    return std::string_view(" !\"$&'()*:;<=>?[\\^`|").find(c) != std::string_view::npos;
}

// True for an ASCII sign that coreutils writes between double quotes as it is: the
// harmless ones but braces, and of the special ones ', space, ':' and '#' and '~' at the
// start of a name.
bool fitsDoubleQuotes(char c, std::size_t at)
{
    if (c == '{' || c == '}')
        return false;
    if (c == '#' || c == '~')
        return at == 0;
    return c == '\'' || c == ' ' || c == ':' || !isShellSpecial(c, at, 0);
}

// What a name asks of its quoting.
struct QuotingNeeds {
    bool quotes = false;         // anything special or unprintable at all
    bool singleQuote = false;    // a ' in it
    bool doubleQuotable = true;  // everything special fits between double quotes
};

QuotingNeeds quotingNeedsOf(std::string_view name)
{
    QuotingNeeds needs;
    for (std::size_t at = 0; at < name.size();) {
        const NamePiece piece = pieceAt(name, at);
        const bool ascii = piece.bytes.size() == 1 && piece.printable;
        needs.quotes = needs.quotes || !piece.printable || (ascii && isShellSpecial(piece.bytes[0], at, name.size()));
        needs.singleQuote = needs.singleQuote || piece.bytes == "'";
        if (!piece.printable || (ascii && !fitsDoubleQuotes(piece.bytes[0], at)))
            needs.doubleQuotable = false;
        at += piece.bytes.size();
    }
    return needs;
}

// The escape of one byte inside $'...': a letter for the common controls, else octal.
std::string escapedByte(unsigned char byte)
{
    const char* const letters = "abtnvfr";  // bytes 7 to 13
    if (byte >= 7 && byte <= 13)
        return {'\\', letters[byte - 7]};
    return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
            static_cast<char>('0' + (byte & 7))};
}

// The name between single quotes, each run of unprintable pieces in a $'...' of its own,
// each ' as '\''. `escaping` says whether a $'...' counts as open at the start and, on
// return, whether one was open at the end.
std::string singleQuoted(std::string_view name, bool& escaping)
{
    std::string quoted = "'";
    for (std::size_t at = 0; at < name.size();) {
        const NamePiece piece = pieceAt(name, at);
        at += piece.bytes.size();
        if (!piece.printable) {
            if (!escaping)
                quoted += "'$'";
            escaping = true;
            for (const char byte : piece.bytes)
                quoted += escapedByte(static_cast<unsigned char>(byte));
            continue;
        }
        if (piece.bytes == "'") {
            quoted += "'\\''";
        } else {
            if (escaping)
                quoted += "''";
            quoted += piece.bytes;
        }
        escaping = false;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

std::string quotedName(std::string_view name)
{
    if (name.empty())
        return "''";
    const QuotingNeeds needs = quotingNeedsOf(name);
    if (!needs.quotes)
        return std::string(name);
    if (needs.singleQuote && needs.doubleQuotable) {
        std::string quoted(1, '"');
        quoted.append(name);
        quoted += '"';
        return quoted;
    }
    bool escaping = false;
    if (needs.singleQuote) {
        // coreutils writes a name with a ' in two passes, and the second starts as the
        // first ended: after a name that ends unprintable, as if a $'...' were open. The
        // same bytes come out here.
        singleQuoted(name, escaping);
    }
    return singleQuoted(name, escaping);
}

std::string windowName(std::string_view name)
{
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const NamePiece piece = pieceAt(name, at);
        at += piece.bytes.size();
        if (piece.printable)
            shown += piece.bytes;
        else
            shown += '?';
    }
    return shown;
}
