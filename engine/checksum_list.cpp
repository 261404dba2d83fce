#include "engine/checksum_list.h"

#include "common/platform.h"
#include "common/text.h"
#include "engine/part_set.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t digestHexLength = 64;

// Marks in ChecksumList::lineOffsets.
constexpr uint64_t noLine = std::numeric_limits<uint64_t>::max();
constexpr uint64_t conflictingLines = noLine - 1;

// The pieces in which a list is read and written.
constexpr std::size_t listPieceSize = 64 * 1024;

// A longer line is no line of ours: the longest name a set has is 255 bytes, escaped
// at most twice as long.
constexpr std::size_t longestListLine = 1024;

const char hexDigits[] = "0123456789abcdef";

// The value of each byte as a hex digit, or -1: a table, since every line of a list of
// 307,200 parts is parsed once to index it and once more to judge its part.
struct HexTable {
    int8_t values[256];
    constexpr HexTable() : values()
    {
        for (int c = 0; c < 256; ++c)
            values[c] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                   : -1);
    }
};

constexpr HexTable hexTable;

int hexValue(char c)
{
    return hexTable.values[static_cast<unsigned char>(c)];
}

bool parseDigest(std::string_view hex, Sha256Digest& digest)
{
    if (hex.size() < digestHexLength)
        return false;
    for (std::size_t i = 0; i < sizeof digest.bytes; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        digest.bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

bool needsEscape(const std::string& fileName)
{
    return fileName.find_first_of("\\\n\r") != std::string::npos;
}

std::string escapedName(const std::string& fileName)
{
    std::string escaped;
    for (const char c : fileName) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// Undoes sha256sum's escapes; false for a backslash followed by anything else.
bool unescapeName(std::string_view escaped, std::string& fileName)
{
    fileName.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            fileName += escaped[i];
            continue;
        }
        if (++i == escaped.size())
            return false;
        if (escaped[i] == '\\')
            fileName += '\\';
        else if (escaped[i] == 'n')
            fileName += '\n';
        else if (escaped[i] == 'r')
            fileName += '\r';
        else
            return false;
    }
    return true;
}

bool flushPending(ChecksumListWriter& writer)
{
    if (writer.problem.failure == FailureNone && !writer.pending.empty() &&
        !writeFully(writer.file, writer.pending.data(), static_cast<int64_t>(writer.pending.size())))
        writer.problem = {FailureSystem, lastSystemError()};
    writer.pending.clear();
    return writer.problem.failure == FailureNone;
}

// The digest written at `offset` of the list, read through the list's block, or from the
// decoded text of a UTF-16 list.
bool digestAt(ChecksumList& list, uint64_t offset, Sha256Digest& digest)
{
    if (!list.decoded.empty())
        return offset + digestHexLength <= list.decoded.size() &&
               parseDigest(std::string_view(list.decoded).substr(offset, digestHexLength), digest);
    const bool inBlock = offset >= list.blockStart && offset + digestHexLength <= list.blockStart + list.block.size();
    if (!inBlock) {
        list.block.resize(listPieceSize);
        if (!seekTo(list.file, static_cast<int64_t>(offset))) {
            list.block.clear();
            return false;
        }
        const int64_t got = readFully(list.file, list.block.data(), static_cast<int64_t>(list.block.size()));
        list.block.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        list.blockStart = offset;
    }
    const uint64_t start = offset - list.blockStart;
    if (start + digestHexLength > list.block.size())
        return false;
    return parseDigest(std::string_view(list.block).substr(start, digestHexLength), digest);
}

// Notes the line at `digestOffset` for the entry it names.
void indexLine(ChecksumList& list, int32_t entry, uint64_t digestOffset, const Sha256Digest& digest, uint64_t resumeAt)
{
    uint64_t& slot = list.lineOffsets[static_cast<std::size_t>(entry)];
    if (slot == noLine) {
        slot = digestOffset;
        return;
    }
    if (slot == conflictingLines)
        return;
    Sha256Digest earlier;
    if (!digestAt(list, slot, earlier) || !(earlier == digest))
        slot = conflictingLines;
    // Reading the earlier line moved the list's position; the scan goes on where it was.
    if (list.decoded.empty()) {
        list.block.clear();
        seekTo(list.file, static_cast<int64_t>(resumeAt));
    }
}

// The scan of a list, piece by piece: the line that runs over the end of a piece, while it
// is no longer than a line of ours, and where it starts.
struct ListScan {
    std::string stem;  // the last component of the set's baseName
    std::string line;
    bool lineTooLong = false;
    uint64_t lineStart = 0;
    std::string fileName;  // the last line's name, kept to reuse its memory line after line
};

// The entry a line's name stands for. Lists name files in UTF-8; a name that is not UTF-8
// and names no file of the set as it stands is from an older Windows build, in the
// system's ANSI code page: read in it where there is one (Windows), otherwise counted in
// codePageLines when it has the form of a name of a set.
int32_t entryOfListedName(ChecksumList& list, const std::string& fileName, const std::string& stem)
{
    const auto partCount = static_cast<int32_t>(list.lineOffsets.size()) - 1;
    const int32_t entry = entryOfName(fileName, stem, partCount);
    if (entry >= 0 || isValidUtf8(fileName))
        return entry;
    std::string converted;
    if (nameFromAnsiCodePage(fileName, converted))
        return entryOfName(converted, stem, partCount);
    if (namesFileOfSomeSet(fileName, partCount))
        ++list.codePageLines;
    return -1;
}

void indexListLine(ChecksumList& list, ListScan& scan, uint64_t resumeAt)
{
    Sha256Digest digest;
    std::string& fileName = scan.fileName;
    if (scan.lineTooLong || !parseChecksumLine(scan.line, digest, fileName))
        return;
    ++list.formattedLines;
    // sha256sum ./NAME writes the name so; it is the same file.
    if (fileName.compare(0, 2, "./") == 0)
        fileName.erase(0, 2);
    const int32_t entry = entryOfListedName(list, fileName, scan.stem);
    if (entry < 0)
        return;
    const uint64_t digestOffset = scan.lineStart + (scan.line[0] == '\\' ? 1 : 0);
    indexLine(list, entry, digestOffset, digest, resumeAt);
}

// Indexes the lines of one piece of the list, which starts at `pieceStart`.
void indexPiece(ChecksumList& list, ListScan& scan, const char* begin, const char* end, uint64_t pieceStart)
{
    const uint64_t pieceEnd = pieceStart + static_cast<uint64_t>(end - begin);
    for (const char* from = begin; from < end;) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
        const char* const stop = lineEnd == nullptr ? end : lineEnd;
        scan.lineTooLong =
            scan.lineTooLong || scan.line.size() + static_cast<std::size_t>(stop - from) > longestListLine;
        if (!scan.lineTooLong)
            scan.line.append(from, stop);
        if (lineEnd == nullptr)
            break;
        indexListLine(list, scan, pieceEnd);
        scan.line.clear();
        scan.lineTooLong = false;
        scan.lineStart = pieceStart + static_cast<uint64_t>(lineEnd + 1 - begin);
        from = lineEnd + 1;
    }
}

const char utf8Mark[] = "\xEF\xBB\xBF";

// Where the list's lines start: after a UTF-8 byte-order mark, if it has one.
std::size_t linesStartIn(const char* begin, int64_t got)
{
    return got >= 3 && std::memcmp(begin, utf8Mark, 3) == 0 ? 3 : 0;
}

// The byte order of a list that starts with a UTF-16 byte-order mark: 1 little-endian,
// 2 big-endian, 0 for any other list.
int utf16OrderOf(const char* begin, int64_t got)
{
    if (got < 2)
        return 0;
    const auto first = static_cast<unsigned char>(begin[0]);
    const auto second = static_cast<unsigned char>(begin[1]);
    if (first == 0xFF && second == 0xFE)
        return 1;
    return first == 0xFE && second == 0xFF ? 2 : 0;
}

void appendUtf8(std::string& text, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 `units` (after the mark) in the byte order `order`, as UTF-8; a lone surrogate
// becomes U+FFFD, which no name of a set holds.
std::string utf8OfUtf16(std::string_view units, int order)
{
    std::string text;
    text.reserve(units.size() / 2);
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(units[i]);
        const auto b = static_cast<unsigned char>(units[i + 1]);
        return order == 1 ? static_cast<uint32_t>(a | (b << 8)) : static_cast<uint32_t>((a << 8) | b);
    };
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < units.size() && unitAt(i + 2) >= 0xDC00 &&
            unitAt(i + 2) < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;
        }
        appendUtf8(text, unit);
    }
    return text;
}

// The largest UTF-16 list read into memory: twice the list of the largest set of 1-byte
// parts would be far less.
constexpr int64_t largestUtf16List = 256 * 1024 * 1024;

// Reads the rest of a UTF-16 list whose first piece is `first`, decodes it and indexes it
// from memory. False with the system's reason when it cannot be read.
bool indexUtf16List(ChecksumList& list, ListScan& scan, std::string first, int order)
{
    if (list.file.length > largestUtf16List) {
        list.problem = {FailureSystem, EFBIG};
        return false;
    }
    std::string piece(listPieceSize, '\0');
    for (int64_t got; (got = readFully(list.file, piece.data(), static_cast<int64_t>(piece.size()))) != 0;) {
        if (got < 0) {
            list.problem = {FailureSystem, lastSystemError()};
            return false;
        }
        first.append(piece.data(), static_cast<std::size_t>(got));
    }
    list.decoded = utf8OfUtf16(std::string_view(first).substr(2), order);
    const char* const begin = list.decoded.data();
    indexPiece(list, scan, begin, begin + list.decoded.size(), 0);
    return true;
}

// Reads the whole list once, piece by piece, and indexes every line of the set. False,
// with the system's reason, when the list cannot be read to its end.
bool indexList(ChecksumList& list, const std::string& stem)
{
    ListScan scan{stem, {}, false, 0, {}};
    std::string piece(listPieceSize, '\0');
    uint64_t pieceStart = 0;
    for (int64_t got; (got = readFully(list.file, piece.data(), static_cast<int64_t>(piece.size()))) != 0;) {
        if (got < 0) {
            list.problem = {FailureSystem, lastSystemError()};
            return false;
        }
        if (pieceStart == 0 && utf16OrderOf(piece.data(), got) != 0)
            return indexUtf16List(list, scan, piece.substr(0, static_cast<std::size_t>(got)),
                                  utf16OrderOf(piece.data(), got));
        const std::size_t skipped = pieceStart == 0 ? linesStartIn(piece.data(), got) : 0;
        scan.lineStart += skipped;
        indexPiece(list, scan, piece.data() + skipped, piece.data() + got, pieceStart + skipped);
        pieceStart += static_cast<uint64_t>(got);
    }
    // A last line without LF counts as well.
    if (!scan.line.empty())
        indexListLine(list, scan, pieceStart);
    return true;
}

}  // namespace

std::string checksumLine(const Sha256Digest& digest, const std::string& fileName)
{
    std::string line;
    const bool escape = needsEscape(fileName);
    if (escape)
        line += '\\';
    for (const uint8_t byte : digest.bytes) {
        line += hexDigits[byte >> 4];
        line += hexDigits[byte & 0x0F];
    }
    line += "  ";
    line += escape ? escapedName(fileName) : fileName;
    line += '\n';
    return line;
}

bool parseChecksumLine(std::string_view line, Sha256Digest& digest, std::string& fileName)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped)
        line.remove_prefix(1);
    if (line.size() < digestHexLength + 3 || !parseDigest(line, digest))
        return false;
    if (line[digestHexLength] != ' ' || (line[digestHexLength + 1] != ' ' && line[digestHexLength + 1] != '*'))
        return false;
    const std::string_view name = line.substr(digestHexLength + 2);
    if (!escaped) {
        fileName.assign(name);
        return true;
    }
    return unescapeName(name, fileName);
}

bool openChecksumListForWriting(ChecksumListWriter& writer, const std::string& name, const FileIdentity* notThis)
{
    writer.name = name;
    writer.pending.clear();
    writer.file = openForWriting(name, WriteMode::Replace, notThis);
    writer.problem = writer.file.problem;
    return writer.file.isOpen();
}

void addChecksumLine(ChecksumListWriter& writer, const Sha256Digest& digest, const std::string& fileName)
{
    writer.pending += checksumLine(digest, fileName);
    if (writer.pending.size() >= listPieceSize)
        flushPending(writer);
}

bool closeChecksumListWriter(ChecksumListWriter& writer)
{
    if (!writer.file.isOpen())
        return false;
    flushPending(writer);
    if (!closeFile(writer.file) && writer.problem.failure == FailureNone)
        writer.problem = {FailureSystem, lastSystemError()};
    return writer.problem.failure == FailureNone;
}

ChecksumList readChecksumList(const std::string& baseName, int32_t partCount)
{
    ChecksumList list;
    const std::string name = checksumListName(baseName);
    list.file = openForReading(name);
    if (!list.file.isOpen()) {
        const bool absent = list.file.problem.failure == FailureSystem && list.file.problem.error == ENOENT;
        list.state = absent ? ListState::Absent : ListState::Unreadable;
        list.problem = list.file.problem;
        return list;
    }
    list.lineOffsets.assign(static_cast<std::size_t>(partCount) + 1, noLine);
    list.state = indexList(list, fileNameOf(baseName)) ? ListState::Read : ListState::Unreadable;
    if (list.state == ListState::Unreadable)
        closeChecksumList(list);
    return list;
}

bool listHasLineFor(const ChecksumList& list, int32_t entry)
{
    return list.state == ListState::Read && entry >= 0 && static_cast<std::size_t>(entry) < list.lineOffsets.size() &&
           list.lineOffsets[static_cast<std::size_t>(entry)] != noLine;
}

LineVerdict judgeByList(ChecksumList& list, int32_t entry, const Sha256Digest& digest)
{
    if (!listHasLineFor(list, entry))
        return LineVerdict::NoLine;
    const uint64_t offset = list.lineOffsets[static_cast<std::size_t>(entry)];
    Sha256Digest listed;
    const bool agrees = offset != conflictingLines && digestAt(list, offset, listed) && listed == digest;
    return agrees ? LineVerdict::Agrees : LineVerdict::Differs;
}

void closeChecksumList(ChecksumList& list)
{
    if (list.file.isOpen())
        closeFile(list.file);
    list.block.clear();
    list.block.shrink_to_fit();
    list.decoded.clear();
    list.decoded.shrink_to_fit();
}
