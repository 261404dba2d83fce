#include "engine/checksum_list.h"

#include "common/platform.h"
#include "common/text.h"
#include "engine/part_set.h"

#include <algorithm>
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

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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

// The entry that `fileName` stands for in the set whose names start with `prefix` (the last
// component of its baseName, then "_part"): 0 for the info file, N for part N of 1 to
// partCount, or -1.
int32_t entryOfName(const std::string& fileName, const std::string& prefix, int32_t partCount)
{
    if (fileName.compare(0, prefix.size(), prefix) != 0 || fileName.size() == prefix.size())
        return -1;
    const std::string_view rest = std::string_view(fileName).substr(prefix.size());
    if (rest == "0.qvo")
        return 0;
    if (rest.size() < 4 || rest.substr(rest.size() - 3) != ".qv" || rest[0] == '0')
        return -1;
    int64_t number = 0;
    for (const char c : rest.substr(0, rest.size() - 3)) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
        if (number > partCount)
            return -1;
    }
    return static_cast<int32_t>(number);
}

// The entry a line's name stands for. Lists name files in UTF-8; a name that is not UTF-8
// and names no file of the set as it stands is from an older Windows build, in the
// system's ANSI code page: read in it where there is one (Windows), otherwise counted in
// codePageLines when it has the form of a name of the set.
int32_t entryOfListedName(ChecksumList& list, const std::string& fileName, const std::string& prefix)
{
    const auto partCount = static_cast<int32_t>(list.lineOffsets.size()) - 1;
    const int32_t entry = entryOfName(fileName, prefix, partCount);
    if (entry >= 0 || isValidUtf8(fileName))
        return entry;
    std::string converted;
    if (nameFromAnsiCodePage(fileName, converted))
        return entryOfName(converted, prefix, partCount);
    const std::string::size_type part = fileName.rfind("_part");
    if (part != std::string::npos && entryOfName(fileName, fileName.substr(0, part + 5), partCount) >= 0)
        ++list.codePageLines;
    return -1;
}

bool flushPending(ChecksumListWriter& writer)
{
    if (writer.problem.failure == FailureNone && !writer.pending.empty() &&
        !writeFully(writer.file, writer.pending.data(), static_cast<int64_t>(writer.pending.size())))
        writer.problem = {FailureSystem, lastSystemError()};
    writer.pending.clear();
    return writer.problem.failure == FailureNone;
}

// The digest written at `offset` of the list, read through the list's block.
bool digestAt(ChecksumList& list, uint64_t offset, Sha256Digest& digest)
{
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

// Notes the line at `offset` (its digest's offset) for the entry it names.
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
    list.block.clear();
    seekTo(list.file, static_cast<int64_t>(resumeAt));
}

void indexListLine(ChecksumList& list, std::string_view line, uint64_t lineStart, const std::string& prefix,
                   uint64_t resumeAt)
{
    Sha256Digest digest;
    std::string fileName;
    if (!parseChecksumLine(line, digest, fileName))
        return;
    const int32_t entry = entryOfListedName(list, fileName, prefix);
    if (entry < 0)
        return;
    const uint64_t digestOffset = lineStart + (line[0] == '\\' ? 1 : 0);
    indexLine(list, entry, digestOffset, digest, resumeAt);
}

// Reads the whole list once, piece by piece, and indexes every line of the set.
void indexList(ChecksumList& list, const std::string& stem)
{
    const std::string prefix = stem + "_part";
    std::string piece(listPieceSize, '\0');
    std::string line;  // a line that runs over the end of a piece, while it is no longer than a line of ours
    bool lineTooLong = false;
    uint64_t lineStart = 0;
    uint64_t pieceStart = 0;
    for (int64_t got; (got = readFully(list.file, piece.data(), static_cast<int64_t>(piece.size()))) > 0;) {
        const uint64_t pieceEnd = pieceStart + static_cast<uint64_t>(got);
        const char* const begin = piece.data();
        const char* const end = begin + got;
        for (const char* from = begin; from < end;) {
            const auto* lineEnd =
                static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
            const char* const stop = lineEnd == nullptr ? end : lineEnd;
            lineTooLong = lineTooLong || line.size() + static_cast<std::size_t>(stop - from) > longestListLine;
            if (!lineTooLong)
                line.append(from, stop);
            if (lineEnd == nullptr)
                break;
            if (!lineTooLong)
                indexListLine(list, line, lineStart, prefix, pieceEnd);
            line.clear();
            lineTooLong = false;
            lineStart = pieceStart + static_cast<uint64_t>(lineEnd + 1 - begin);
            from = lineEnd + 1;
        }
        pieceStart = pieceEnd;
    }
    // A last line without LF counts as well.
    if (!lineTooLong && !line.empty())
        indexListLine(list, line, lineStart, prefix, pieceStart);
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
    list.file = openForReading(checksumListName(baseName));
    if (!list.file.isOpen())
        return list;
    list.found = true;
    list.lineOffsets.assign(static_cast<std::size_t>(partCount) + 1, noLine);
    indexList(list, fileNameOf(baseName));
    return list;
}

bool listVouchesFor(ChecksumList& list, int32_t entry, const Sha256Digest& digest)
{
    if (!list.found || entry < 0 || static_cast<std::size_t>(entry) >= list.lineOffsets.size())
        return false;
    const uint64_t offset = list.lineOffsets[static_cast<std::size_t>(entry)];
    Sha256Digest listed;
    return offset != noLine && offset != conflictingLines && digestAt(list, offset, listed) && listed == digest;
}

void closeChecksumList(ChecksumList& list)
{
    if (list.file.isOpen())
        closeFile(list.file);
    list.block.clear();
    list.block.shrink_to_fit();
}
