/*
 * Builds the names of a part set's files from its baseName and reads, writes and judges its info
 * record. entryOfName and namesFileOfSomeSet invert partName and infoName for bare file names. The
 * record text from plainInfoRecord passes through flipHighBits to become the file's bytes, and
 * parseInfoFileStart undoes that. mergeabilityOf runs that round trip and the path-length checks,
 * so a split can refuse a set it could not merge back. readInfoFileAt judges at most infoReadLimit
 * bytes and can hash the whole file from the same open handle.
 */
#include "engine/part_set.h"

#include "common/job_state.h"
#include "common/platform.h"
#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

const char infoSignature[] = "Quorvanteline v 1.0";

namespace {

// The value of a digits-only text of at most the first NUL, or 0 when it is empty or
// does not fit a signed 32-bit number (either makes the record invalid).
int32_t recordNumberOf(const std::string& text)
{
    const char* digits = text.c_str();
    if (!isDigitsOnly(digits))
        return 0;
    int64_t value = 0;
    // The value grows in 64 bits and is checked after every digit, so a long run of digits ends
    // before it could overflow: "2147483648" passes INT32_MAX only at its last digit and gives 0.
    for (; *digits != '\0'; ++digits) {
        value = value * 10 + (*digits - '0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(value);
}

// An extension that could make a merged file name leave the set's directory, or that no
// file name can hold, is refused.
bool isSafeExtension(const std::string& extension)
{
    for (const char c : extension) {
        const auto byte = static_cast<unsigned char>(c);
        // Both platforms' separators and ':' are refused wherever the set is read, along with
        // control bytes below 0x20 and 0x7F.
        if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

// The plain byte 0x8A becomes 0x0A, a line end in the file, so an extension holding it is cut
// short on reading and fails the read-back check in mergeabilityOf.
std::string flipHighBits(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x80u);
    return bytes;
}

namespace {

// The one spelling of the set's names: each is the baseName, then one of these.
const char partInfix[] = "_part";
const char partSuffix[] = ".qv";
const char infoSuffix[] = "_part0.qvo";
const char listSuffix[] = "_parts.sha256";
const char mergedSuffix[] = "_merged";

}  // namespace

// For baseName "d/a" and part 12 this gives "d/a_part12.qv". Sixteen chars hold any int32, sign
// included.
std::string partName(const std::string& baseName, int32_t partNumber)
{
    // One allocation: a merge of 307,200 parts names every one of them.
    char digits[16];
    const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, partNumber).ptr;
    const std::string_view infix = partInfix;
    const std::string_view suffix = partSuffix;
    std::string name;
    name.reserve(baseName.size() + infix.size() + static_cast<std::size_t>(digitsEnd - digits) + suffix.size());
    name.append(baseName).append(infix).append(digits, static_cast<std::size_t>(digitsEnd - digits)).append(suffix);
    return name;
}

std::string infoName(const std::string& baseName)
{
    return baseName + infoSuffix;
}

std::string checksumListName(const std::string& baseName)
{
    return baseName + listSuffix;
}

std::string fileNameOf(const std::string& path)
{
    const std::string::size_type separator = path.rfind(pathSeparator);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string mergedName(const std::string& baseName, const std::string& extension)
{
    // The extension "." records an input without one: "a" merges to "a_merged", not "a_merged.".
    if (extension == ".")
        return baseName + mergedSuffix;
    return baseName + mergedSuffix + extension;
}

SplitNames splitNamesOf(const std::string& inputPath)
{
    const std::string::size_type separator = inputPath.rfind(pathSeparator);
    const std::string::size_type nameStart = separator == std::string::npos ? 0 : separator + 1;
    // A dot before nameStart lies in a folder name: "x.d/file" keeps the whole path and records
    // ".", while "d/a.tar.gz" splits into "d/a.tar" and ".gz".
    const std::string::size_type dot = inputPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {inputPath, "."};
    return {inputPath.substr(0, dot), inputPath.substr(dot)};
}

std::string placedIn(const std::string& folder, const std::string& path)
{
    if (folder.empty())
        return path;
    const std::string::size_type separator = path.rfind(pathSeparator);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // A folder that already ends with the separator does not get a second one.
    if (folder.back() == pathSeparator)
        return folder + name;
    return folder + pathSeparator + name;
}

StatusCode baseNameOfSetFile(const std::string& setFilePath, std::string& baseName)
{
    const std::string::size_type dot = setFilePath.rfind('.');
    const std::string selectedExtension = dot == std::string::npos ? "" : setFilePath.substr(dot);
    if (selectedExtension != ".qv" && selectedExtension != ".qvo")
        return StatusNotMergeable;

    // The search starts at the extension's dot. A path without a dot has already been refused, so
    // dot is never npos here.
    const std::string::size_type separator = setFilePath.rfind(pathSeparator, dot);
    const std::string::size_type nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::string::size_type underscore = setFilePath.rfind('_');
    // The '_' must fall inside the file name: "d/x_part3.qv" and "d/x_part0.qvo" both give "d/x".
    if (underscore == std::string::npos || underscore < nameStart)
        return StatusBadPartName;

    baseName = setFilePath.substr(0, underscore);
    return StatusOk;
}

std::string plainInfoRecord(const InfoRecord& record)
{
    // Count 3, extension ".txt" and size 100 append ".3.txt.100" to the signature. Extension "."
    // gives ".3..100".
    return std::string(infoSignature) + "." + std::to_string(record.partCount) + record.extension + "." +
           std::to_string(record.fileSize);
}

std::string infoFileBytes(const InfoRecord& record)
{
    return flipHighBits(plainInfoRecord(record));
}

int32_t entryOfName(const std::string& fileName, const std::string& stem, int32_t partCount)
{
    std::string_view rest(fileName);
    if (rest.substr(0, stem.size()) != stem)
        return -1;
    rest.remove_prefix(stem.size());
    if (rest == infoSuffix)
        return 0;
    const std::string_view infix = partInfix;
    const std::string_view suffix = partSuffix;
    // The '<=' leaves at least one digit between infix and suffix, so digits[0] below is in range.
    if (rest.size() <= infix.size() + suffix.size() || rest.substr(0, infix.size()) != infix ||
        rest.substr(rest.size() - suffix.size()) != suffix)
        return -1;
    const std::string_view digits = rest.substr(infix.size(), rest.size() - infix.size() - suffix.size());
    // A leading zero is refused, so each part has one spelling, and "_part0.qv" is no entry.
    if (digits[0] == '0')
        return -1;
    int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
        // Comparing with partCount at each digit rejects numbers past the set and keeps the sum
        // far from overflow.
        if (number > partCount)
            return -1;
    }
    return static_cast<int32_t>(number);
}

bool namesFileOfSomeSet(const std::string& fileName, int32_t partCount)
{
    // The last "_part" is taken, so a stem that itself holds "_part" still yields the right stem.
    const std::string::size_type infix = fileName.rfind(partInfix);
    return infix != std::string::npos && entryOfName(fileName, fileName.substr(0, infix), partCount) >= 0;
}

namespace {

// True when the record, written as the info file, reads back as the same count, extension
// and size.
bool recordReadsBack(const InfoRecord& record, const std::string& infoBytes)
{
    InfoRecord again;
    // parseInfoFileStart is used rather than parseInfoLine, so the cut at the first line end in
    // the file's bytes is part of the check.
    return parseInfoFileStart(infoBytes, again) == StatusOk && again.partCount == record.partCount &&
           again.extension == record.extension && again.fileSize == record.fileSize;
}

// True when the longest name of the set fits the path buffer with its NUL.
bool setNamesFit(const std::string& baseName, const InfoRecord& record)
{
    // The last part's name has the most digits of any part's, so it stands for every part.
    const std::string names[] = {partName(baseName, record.partCount), infoName(baseName), checksumListName(baseName),
                                 mergedName(baseName, record.extension)};
    for (const std::string& name : names) {
        if (name.size() >= pathCapacity || fileNameOf(name).size() > longestFileName)
            return false;
    }
    return true;
}

}  // namespace

int32_t partCountFor(int64_t fileSize, uint32_t partSize)
{
    if (partSize == 0)
        return 0;
    // 10 bytes in parts of 4 make (10 + 3) / 4 = 3 parts, the last holding 2 bytes.
    return static_cast<int32_t>((fileSize + partSize - 1) / partSize);
}

Mergeability mergeabilityOf(const std::string& baseName, const InfoRecord& record)
{
    return mergeabilityOf(baseName, record, infoFileBytes(record));
}

Mergeability mergeabilityOf(const std::string& baseName, const InfoRecord& record, const std::string& infoBytes)
{
    // The read-back is judged first, so an extension that cannot be recorded is reported even when
    // the names are also too long.
    if (!recordReadsBack(record, infoBytes))
        return Mergeability::ExtensionNotRecordable;
    if (!setNamesFit(baseName, record))
        return Mergeability::NamesTooLong;
    return Mergeability::Mergeable;
}

StatusCode writeInfoFile(const std::string& baseName, const std::string& infoBytes, const FileIdentity* notThis,
                         FileProblem* problem)
{
    FileProblem found;
    SystemFile info = openForWriting(infoName(baseName), WriteMode::Replace, notThis);
    if (info.isOpen()) {
        if (!writeFully(info, infoBytes.data(), static_cast<int64_t>(infoBytes.size())))
            found = {FailureSystem, lastSystemError()};
        // The file is closed even after a failed write, and a close failure is recorded only when
        // nothing failed before it.
        if (!closeFile(info) && found.failure == FailureNone)
            found = {FailureSystem, lastSystemError()};
    } else {
        found = info.problem;
    }
    if (problem != nullptr)
        *problem = found;
    return found.failure == FailureNone ? StatusOk : StatusInfoNotCreated;
}

StatusCode parseInfoLine(const std::string& decodedLine, InfoRecord& record)
{
    // The signature may stand anywhere in the line. The fields are then found from the right, by
    // the last three dots.
    if (decodedLine.find(infoSignature) == std::string::npos)
        return StatusInfoInvalid;

    // The signature holds a '.', so there is a last one, well past the line's start.
    const std::string::size_type last = decodedLine.rfind('.');
    const int32_t fileSize = recordNumberOf(decodedLine.substr(last + 1));
    if (fileSize == 0)
        return StatusInfoInvalid;

    // last is past the signature's start, so last - 1 does not wrap. The search includes last - 1,
    // so extension "." is found as the dot right before the size.
    const std::string::size_type secondLast = decodedLine.rfind('.', last - 1);
    if (secondLast == std::string::npos)
        return StatusInfoInvalid;
    const std::string extension = decodedLine.substr(secondLast, last - secondLast);

    // With secondLast at 0, secondLast - 1 would wrap to npos, and rfind would search the whole
    // line and find last again.
    const std::string::size_type thirdLast =
        secondLast == 0 ? std::string::npos : decodedLine.rfind('.', secondLast - 1);
    // In ".3.txt.100" the dots give size "100", extension ".txt" and count "3". A line with no
    // third dot reads the count from the line's start.
    const std::string::size_type countStart = thirdLast == std::string::npos ? 0 : thirdLast + 1;
    const int32_t partCount = recordNumberOf(decodedLine.substr(countStart, secondLast - countStart));
    if (partCount == 0)
        return StatusInfoInvalid;

    // Every part holds at least one byte, so a count above the size is impossible. The size bound
    // caps the count as well.
    if (fileSize > largestSplitFile || partCount > fileSize || !isSafeExtension(extension))
        return StatusInfoInvalid;

    record = {partCount, extension, fileSize};
    return StatusOk;
}

StatusCode parseInfoFileStart(const std::string& bytes, InfoRecord& record)
{
    const std::string::size_type lineEnd = bytes.find('\n');
    // A buffer that reached the read limit without a line end may hold a line that goes on past
    // it, so it is refused. A shorter one is the whole file, and all of it is the line.
    if (lineEnd == std::string::npos && bytes.size() >= static_cast<std::size_t>(infoReadLimit))
        return StatusInfoInvalid;
    // The cut is made on the file's bytes before decoding, so it falls at the raw 0x0A byte.
    return parseInfoLine(flipHighBits(bytes.substr(0, lineEnd)), record);
}

namespace {

// Hashes `bytes`, then whatever of the file follows them, to the file's end.
Sha256Digest digestOfWholeFile(SystemFile file, const std::string& bytes)
{
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, bytes.data(), bytes.size());
    std::string rest(infoReadLimit, '\0');
    // Reading continues from where readInfoFileAt stopped, so bytes and rest together are every
    // byte of the file. A read returning 0 or less ends the hash.
    for (int64_t got; (got = readFully(file, rest.data(), infoReadLimit)) > 0;)
        addToSha256(hash, rest.data(), static_cast<std::size_t>(got));
    return finishSha256(hash);
}

}  // namespace

StatusCode readInfoFile(const std::string& baseName, InfoRecord& record, FileProblem* problem, Sha256Digest* fileDigest)
{
    return readInfoFileAt(infoName(baseName), record, problem, fileDigest);
}

StatusCode readInfoFileAt(const std::string& path, InfoRecord& record, FileProblem* problem, Sha256Digest* fileDigest)
{
    SystemFile info = openForReading(path);
    if (!info.isOpen()) {
        if (problem != nullptr)
            *problem = info.problem;
        return StatusInfoMissing;
    }
    // A short file is read whole; a longer one only up to infoReadLimit, which is enough for
    // parseInfoFileStart to refuse it.
    std::string bytes(static_cast<std::size_t>(std::min<int64_t>(info.length, infoReadLimit)), '\0');
    const int64_t got = readFully(info, bytes.data(), static_cast<int64_t>(bytes.size()));
    // The error is taken before hashing and closing can change it.
    const int32_t readError = lastSystemError();
    if (got >= 0) {
        // readFully may return fewer bytes than asked, so the buffer is trimmed to what arrived.
        bytes.resize(static_cast<std::size_t>(got));
        if (fileDigest != nullptr)
            *fileDigest = digestOfWholeFile(info, bytes);
    }
    closeFile(info);
    if (got < 0) {
        if (problem != nullptr)
            *problem = {FailureSystem, readError};
        // A failed read is reported as StatusInfoMissing, like a file that did not open.
        return StatusInfoMissing;
    }
    return parseInfoFileStart(bytes, record);
}
