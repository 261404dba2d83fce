#include "engine/par2/par2_reader.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Critical packets larger than this are not read whole; the largest a valid set needs is
// an IFSC of 32,768 slices (640 KiB) or a Main of as many files.
constexpr uint64_t largestReadPacket = 4 << 20;
constexpr std::size_t scanPiece = 1 << 20;

struct Scan {
    const Par2Source& source;
    uint32_t sourceNumber;
    Par2Findings& findings;
    std::vector<char> buffer = {};  // scanPiece bytes, or the source's length when smaller
    // The piece of the source searched for magics: read once however many magics it holds.
    std::vector<char> window = {};
    uint64_t windowStart = 0;
    std::size_t windowLength = 0;
    // Bytes left to read for packets' MD5s: a small multiple of the source's length, so
    // that headers claiming long packets cannot make the scan quadratic.
    uint64_t readBudget = 0;
    bool readFailed = false;
};

bool readExactly(Scan& scan, uint64_t offset, char* into, std::size_t count)
{
    const int64_t got = scan.source.read(offset, into, count);
    if (got < 0)
        scan.readFailed = true;
    return got == static_cast<int64_t>(count);
}

// Makes the window hold `count` bytes at `from` (which the source has); false when the
// read fails.
bool windowHolds(Scan& scan, uint64_t from, std::size_t count)
{
    if (from >= scan.windowStart && from - scan.windowStart + count <= scan.windowLength)
        return true;
    const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(scanPiece, scan.source.length - from));
    scan.windowStart = from;
    scan.windowLength = readExactly(scan, from, scan.window.data(), piece) ? piece : 0;
    return count <= scan.windowLength;
}

// The offset of the next magic at or after `from`, or the source's length when none.
uint64_t nextMagic(Scan& scan, uint64_t from)
{
    const uint64_t length = scan.source.length;
    while (from < length && length - from >= par2HeaderSize) {
        if (!windowHolds(scan, from, par2MagicSize))
            return length;
        const auto begin = scan.window.begin() + static_cast<std::ptrdiff_t>(from - scan.windowStart);
        const auto end = scan.window.begin() + static_cast<std::ptrdiff_t>(scan.windowLength);
        const auto found = std::search(begin, end, par2Magic, par2Magic + par2MagicSize);
        if (found != end)
            return scan.windowStart + static_cast<uint64_t>(found - scan.window.begin());
        from = scan.windowStart + scan.windowLength - (par2MagicSize - 1);
    }
    return length;
}

// Takes `count` bytes of the packet's length from the read budget; false when spent.
bool spendReadBudget(Scan& scan, uint64_t count)
{
    if (count > scan.readBudget)
        return false;
    scan.readBudget -= count;
    return true;
}

// Checks a large packet's MD5 by streaming it through the scan's buffer.
bool streamedPacketIntact(Scan& scan, uint64_t at, const Par2PacketHeader& header)
{
    if (!spendReadBudget(scan, header.length))
        return false;
    Md5Hash hash;
    startMd5(hash);
    uint64_t offset = at + 32;
    const uint64_t end = at + header.length;
    bool complete = true;
    while (complete && offset < end) {
        const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(scanPiece, end - offset));
        complete = readExactly(scan, offset, scan.buffer.data(), count);
        addToMd5(hash, scan.buffer.data(), count);
        offset += count;
    }
    return finishMd5(hash) == header.hash && complete;
}

bool recordRecoverySlice(Scan& scan, uint64_t at, const Par2PacketHeader& header)
{
    char exponent[4];
    if (header.length < par2RecoverySliceStartSize || !readExactly(scan, at + par2HeaderSize, exponent, 4))
        return false;
    if (!streamedPacketIntact(scan, at, header))
        return false;
    Par2RecoverySliceAt slice;
    slice.setId = header.setId;
    slice.exponent = static_cast<uint32_t>(readLittleEndian(std::string_view(exponent, 4), 0, 4));
    slice.source = scan.sourceNumber;
    slice.dataOffset = at + par2RecoverySliceStartSize;
    slice.dataLength = header.length - par2RecoverySliceStartSize;
    scan.findings.recoverySlices.push_back(slice);
    return true;
}

bool recordBody(Par2Findings& findings, const Par2PacketHeader& header, std::string_view body)
{
    switch (header.type) {
    case Par2PacketType::Main: {
        Par2Found<Par2Main> found{header.setId, {}};
        const bool parsed = parsePar2MainBody(body, found.body) && md5Of(body.data(), body.size()) == header.setId;
        if (parsed)
            findings.mains.push_back(std::move(found));
        return parsed;
    }
    case Par2PacketType::FileDescription: {
        Par2Found<Par2FileDescription> found{header.setId, {}};
        const bool parsed = parsePar2FileDescriptionBody(body, found.body);
        if (parsed)
            findings.descriptions.push_back(std::move(found));
        return parsed;
    }
    case Par2PacketType::SliceChecksums: {
        Par2Found<Par2SliceChecksums> found{header.setId, {}};
        const bool parsed = parsePar2SliceChecksumsBody(body, found.body);
        if (parsed)
            findings.checksums.push_back(std::move(found));
        return parsed;
    }
    default:
        return true;  // Creator and packets of other kinds: intact, and of no use here
    }
}

// Reads a small packet whole, checks it and records what it holds.
bool recordSmallPacket(Scan& scan, uint64_t at, const Par2PacketHeader& header)
{
    if (!spendReadBudget(scan, header.length))
        return false;
    std::string packet(static_cast<std::size_t>(header.length), '\0');
    if (!readExactly(scan, at, packet.data(), packet.size()) || !par2PacketIntact(packet))
        return false;
    return recordBody(scan.findings, header, std::string_view(packet).substr(par2HeaderSize));
}

bool recordPacket(Scan& scan, uint64_t at, const Par2PacketHeader& header)
{
    if (header.type == Par2PacketType::RecoverySlice)
        return recordRecoverySlice(scan, at, header);
    if (header.length > largestReadPacket)
        return streamedPacketIntact(scan, at, header) && header.type == Par2PacketType::Unknown;
    return recordSmallPacket(scan, at, header);
}

// Reads the packet whose magic is at `at`; returns where the scan goes on.
uint64_t scanPacketAt(Scan& scan, uint64_t at)
{
    Par2PacketHeader header;
    const uint64_t room = scan.source.length - at;
    if (room < par2HeaderSize || !windowHolds(scan, at, par2HeaderSize) ||
        !parsePar2Header(std::string_view(scan.window.data() + (at - scan.windowStart), par2HeaderSize), header) ||
        header.length > room || !recordPacket(scan, at, header)) {
        ++scan.findings.damagedPackets;
        return at + 1;
    }
    ++scan.findings.intactPackets;
    return at + header.length;
}

}  // namespace

Par2ScanStatus scanPar2Source(const Par2Source& source, uint32_t sourceNumber, Par2Findings& findings)
{
    Scan scan{source, sourceNumber, findings};
    scan.buffer.resize(static_cast<std::size_t>(std::min<uint64_t>(scanPiece, source.length)));
    scan.window.resize(scan.buffer.size());
    scan.readBudget = 2 * source.length + largestReadPacket;
    uint64_t at = nextMagic(scan, 0);
    while (at < source.length && !scan.readFailed)
        at = nextMagic(scan, scanPacketAt(scan, at));
    return scan.readFailed ? Par2ScanStatus::ReadFailed : Par2ScanStatus::Ok;
}

namespace {

struct IdOrder {
    bool operator()(const Par2Id& a, const Par2Id& b) const { return par2IdBefore(a, b); }
};

template <typename Body>
using IdIndex = std::map<Par2Id, const Body*, IdOrder>;

const Par2Id& fileIdOf(const Par2FileDescription& description)
{
    return description.id;
}

const Par2Id& fileIdOf(const Par2SliceChecksums& checksums)
{
    return checksums.fileId;
}

// The first packet of the set for each file ID; later copies are the same bytes or damage.
template <typename Body>
IdIndex<Body> indexOfSet(const std::vector<Par2Found<Body>>& found, const Par2Id& setId)
{
    IdIndex<Body> index;
    for (const Par2Found<Body>& item : found)
        if (item.setId == setId)
            index.emplace(fileIdOf(item.body), &item.body);
    return index;
}

template <typename Body>
const Body* lookUp(const IdIndex<Body>& index, const Par2Id& fileId)
{
    const auto found = index.find(fileId);
    return found == index.end() ? nullptr : found->second;
}

Par2FileEntry entryFor(const IdIndex<Par2FileDescription>& descriptions, const IdIndex<Par2SliceChecksums>& checksums,
                       const Par2Id& fileId, uint64_t sliceSize)
{
    Par2FileEntry entry;
    entry.id = fileId;
    if (const Par2FileDescription* description = lookUp(descriptions, fileId)) {
        entry.described = true;
        entry.md5 = description->md5;
        entry.md5Of16k = description->md5Of16k;
        entry.length = description->length;
        entry.name = description->name;
    }
    const Par2SliceChecksums* sliceChecksums = lookUp(checksums, fileId);
    if (entry.described && sliceChecksums != nullptr &&
        sliceChecksums->slices.size() == par2SliceCount(entry.length, sliceSize)) {
        entry.checksummed = true;
        entry.slices = sliceChecksums->slices;
    }
    return entry;
}

}  // namespace

Par2SetStatus assemblePar2Set(const Par2Findings& findings, Par2Set& set)
{
    if (findings.mains.empty())
        return Par2SetStatus::NoMain;
    const Par2Found<Par2Main>& main = findings.mains.front();
    set = Par2Set{main.setId, main.body.sliceSize, {}, {}};
    const auto descriptions = indexOfSet(findings.descriptions, set.setId);
    const auto checksums = indexOfSet(findings.checksums, set.setId);
    uint64_t inputSlices = 0;
    for (const Par2Id& fileId : main.body.recoveryFiles) {
        set.files.push_back(entryFor(descriptions, checksums, fileId, set.sliceSize));
        if (set.files.back().described)
            inputSlices += par2SliceCount(set.files.back().length, set.sliceSize);
        if (inputSlices > par2MostInputSlices)
            return Par2SetStatus::TooManyInputSlices;
    }
    for (const Par2RecoverySliceAt& slice : findings.recoverySlices)
        if (slice.setId == set.setId && slice.dataLength == set.sliceSize)
            set.recoverySlices.push_back(slice);
    return Par2SetStatus::Ok;
}

bool par2NameIsPlain(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}
