// The reader against hostile recovery files: each row damages a valid set one way and
// says what must still be found.

#include "engine/par2/par2_reader.h"
#include "par2_test_sets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Two 100-byte files and one short one; with a slice size of 100, each file makes one slice, as
// the Main test checks.
const std::vector<MemoryFile> setFiles = {
    {"report_part1.qv", noise(100, 1)}, {"report_part2.qv", noise(100, 2)}, {"report_part0.qvo", "report\n2\n"}};

const MemorySet& validSet()
{
    // Built once and shared; every row copies what it damages, so the rows never alter this set.
    static const MemorySet set = protectInMemory(setFiles, 100);
    return set;
}

// Where each packet of an unbroken file starts.
std::vector<std::size_t> packetStarts(const std::string& bytes)
{
    std::vector<std::size_t> starts;
    // Steps by each packet's own length field, so it holds only for files whose lengths are
    // intact.
    for (std::size_t at = 0; at + par2HeaderSize <= bytes.size(); at += readLittleEndian(bytes, at + 8, 8))
        starts.push_back(at);
    return starts;
}

void setLength(std::string& bytes, std::size_t packet, uint64_t length)
{
    std::string field;
    appendLittleEndian(field, length, 8);
    // The length is the 8-byte little-endian field at offset 8 of the packet header.
    bytes.replace(packetStarts(bytes)[packet] + 8, 8, field);
}

// The index with its Main replaced by one of `body`, whose set ID is the MD5 of that body
// so that only the body's own values can make it unfit.
std::string indexWithMain(const std::string& body)
{
    const std::string& index = validSet().index;
    // The second packet's start is where the first ends; the first packet is taken to be the Main.
    const std::size_t mainEnd = packetStarts(index)[1];
    return par2Packet(md5Of(body.data(), body.size()), Par2PacketType::Main, body) + index.substr(mainEnd);
}

// The layout is an 8-byte slice size, a 4-byte file count and 16 bytes per ID: mainBody(100, 9, 3)
// is 12 + 48 = 60 bytes claiming nine files with three IDs.
std::string mainBody(uint64_t sliceSize, uint32_t count, int ids)
{
    std::string body;
    appendLittleEndian(body, sliceSize, 8);
    appendLittleEndian(body, count, 4);
    body += noise(16 * static_cast<std::size_t>(ids), 7);
    return body;
}

std::string flipped(std::string bytes, std::size_t at)
{
    // XOR with 0x40 changes the byte whatever its value.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
}

// The defaults describe an intact set: all three files described and checksummed, one recovery
// slice, no damage required.
struct Expected {
    Par2SetStatus status = Par2SetStatus::Ok;
    int described = 3;
    int checksummed = 3;
    int recoverySlices = 1;
    int damagedAtLeast = 0;
};

struct HostileRow {
    const char* name;
    std::function<std::vector<std::string>()> files;
    Expected expected;
};

void PrintTo(const HostileRow& row, std::ostream* out)
{
    *out << row.name;
}

// No Main is found, and at least one packet must be counted as damaged.
const Expected noMain{Par2SetStatus::NoMain, 0, 0, 0, 1};

// clang-format off
const HostileRow hostileRows[] = {
    {"intact index and volume", [] { return std::vector<std::string>{validSet().index, validSet().volumes[0]}; }, {}},
    {"volume alone", [] { return std::vector<std::string>{validSet().volumes[0]}; }, {}},
    {"noise before, between and after packets",
     [] { const MemorySet& s = validSet();
          return std::vector<std::string>{noise(333, 3) + s.index + noise(5, 4), s.volumes[0].substr(0, 168) +
                                          noise(77, 5) + s.volumes[0].substr(168) + noise(64, 6)}; }, {}},
    {"a length that overflows, the volume intact",
     [] { std::string index = validSet().index; setLength(index, 0, ~uint64_t{3});
          // ~3 is 2^64 − 4, a multiple of 4 whose end overflows; the volume's copies of the
          // critical packets still let the set assemble.
          return std::vector<std::string>{index, validSet().volumes[0]}; }, {Par2SetStatus::Ok, 3, 3, 1, 1}},
    {"a length that overflows, no volume",
     [] { std::string index = validSet().index; setLength(index, 0, ~uint64_t{3});
          return std::vector<std::string>{index}; }, {Par2SetStatus::NoMain, 0, 0, 0, 1}},
    {"a length beyond the file",
     [] { std::string index = validSet().index; setLength(index, 0, index.size() + 4);
          // The claimed length runs 4 bytes past the end of the file.
          return std::vector<std::string>{index}; }, noMain},
    {"a length below the header",
     [] { std::string index = validSet().index; setLength(index, 0, 60);
          return std::vector<std::string>{index}; }, noMain},
    {"a length not a multiple of 4",
     [] { std::string index = validSet().index; setLength(index, 0, 66 + 16 * 3);
          // 66 + 48 is 114, which is not a multiple of 4.
          return std::vector<std::string>{index}; }, noMain},
    {"a slice size of 0", [] { return std::vector<std::string>{indexWithMain(mainBody(0, 3, 3))}; }, noMain},
    {"a slice size not a multiple of 4",
     [] { return std::vector<std::string>{indexWithMain(mainBody(102, 3, 3))}; }, noMain},
    {"a file count beyond the IDs", [] { return std::vector<std::string>{indexWithMain(mainBody(100, 9, 3))}; },
     noMain},
    {"a volume cut short in its recovery data",
     [] { return std::vector<std::string>{validSet().volumes[0].substr(0, 120)}; }, noMain},
    {"a volume cut short, the index intact",
     [] { return std::vector<std::string>{validSet().index, validSet().volumes[0].substr(0, 120)}; },
     {Par2SetStatus::Ok, 3, 3, 0, 1}},
    {"a flipped byte in the recovery data",
     [] { return std::vector<std::string>{validSet().index, flipped(validSet().volumes[0], 100)}; },
     {Par2SetStatus::Ok, 3, 3, 0, 1}},
    {"a flipped byte in a FileDesc, no other copy",
     [] { const std::string& index = validSet().index;
          // Offset 70 lies inside the second packet, so that packet's hash fails and one file is
          // neither described nor checksummed.
          return std::vector<std::string>{flipped(index, packetStarts(index)[1] + 70)}; },
     {Par2SetStatus::Ok, 2, 2, 0, 1}},
    {"a flipped byte in a FileDesc, the volume's copy intact",
     [] { const std::string& index = validSet().index;
          return std::vector<std::string>{flipped(index, packetStarts(index)[1] + 70), validSet().volumes[0]}; },
     {Par2SetStatus::Ok, 3, 3, 1, 1}},
    {"a recovery slice of another set",
     [] { const MemorySet other = protectInMemory({{"x", "other"}}, 100);
          // The other set's slice is not counted, and its packets are not counted as damaged
          // either.
          return std::vector<std::string>{validSet().index, other.volumes[0]}; }, {Par2SetStatus::Ok, 3, 3, 0, 0}},
    {"an empty file", [] { return std::vector<std::string>{""}; }, {Par2SetStatus::NoMain, 0, 0, 0, 0}},
    {"a magic and nothing else", [] { return std::vector<std::string>{std::string(par2Magic, 8)}; },
     {Par2SetStatus::NoMain, 0, 0, 0, 0}},
    {"magics back to back",
     [] { std::string bytes; for (int i = 0; i < 50; ++i) bytes += std::string(par2Magic, 8);
          // Fifty 8-byte magics: each looks like a packet start but no header is complete.
          return std::vector<std::string>{bytes}; }, {Par2SetStatus::NoMain, 0, 0, 0, 1}},
};
// clang-format on

class HostileInput : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileInput, FindsWhatIsIntactAndNothingElse)
{
    const Expected& expected = GetParam().expected;
    Par2Set set;
    Par2Findings findings;
    // The damage count is checked only once the status has matched; the file counts only for sets
    // that assembled.
    ASSERT_EQ(readInMemory(GetParam().files(), set, &findings), expected.status);
    EXPECT_GE(findings.damagedPackets, static_cast<uint64_t>(expected.damagedAtLeast));
    if (expected.status != Par2SetStatus::Ok)
        return;
    // All three files are listed from the Main even when some are not described.
    ASSERT_EQ(set.files.size(), 3u);
    int described = 0, checksummed = 0;
    for (const Par2FileEntry& file : set.files) {
        described += file.described;
        checksummed += file.checksummed;
    }
    EXPECT_EQ(described, expected.described);
    EXPECT_EQ(checksummed, expected.checksummed);
    EXPECT_EQ(set.recoverySlices.size(), static_cast<std::size_t>(expected.recoverySlices));
    EXPECT_EQ(set.sliceSize, 100u);
}

INSTANTIATE_TEST_SUITE_P(Par2Reader, HostileInput, ::testing::ValuesIn(hostileRows));

TEST(Par2Reader, ReportsWhereTheRecoveryDataLies)
{
    Par2Set set;
    ASSERT_EQ(readInMemory({validSet().index, validSet().volumes[0]}, set), Par2SetStatus::Ok);
    ASSERT_EQ(set.recoverySlices.size(), 1u);
    // Source 1 is the volume, the second string given; its data begins right after the slice
    // start.
    EXPECT_EQ(set.recoverySlices[0].source, 1u);
    EXPECT_EQ(set.recoverySlices[0].exponent, 0u);
    EXPECT_EQ(set.recoverySlices[0].dataOffset, par2RecoverySliceStartSize);
}

TEST(Par2Reader, KeepsANameWithAFolderAsDataOnly)
{
    // A slice size of 4; names that climb, hold a folder or a drive are kept but never count as
    // plain.
    const MemorySet hostile = protectInMemory({{"../../etc/passwd", "x"}, {"a/b", "y"}, {"c:\\d", "z"}}, 4);
    Par2Set set;
    ASSERT_EQ(readInMemory({hostile.index}, set), Par2SetStatus::Ok);
    ASSERT_EQ(set.files.size(), 3u);
    for (const Par2FileEntry& file : set.files) {
        EXPECT_TRUE(file.described);
        EXPECT_FALSE(par2NameIsPlain(file.name)) << file.name;
    }
}

TEST(Par2Reader, PlainNames)
{
    for (const char* name : {"report_part1.qv", "résumé.qvo", "a b"})
        EXPECT_TRUE(par2NameIsPlain(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "a\\b", "c:x", "tab\tname"})
        EXPECT_FALSE(par2NameIsPlain(name)) << name;
}

TEST(Par2Reader, TakesTheFileRecordsFromMain)
{
    Par2Set set;
    ASSERT_EQ(readInMemory({validSet().index}, set), Par2SetStatus::Ok);
    for (const Par2FileEntry& file : set.files) {
        const auto original = std::find_if(setFiles.begin(), setFiles.end(),
                                           [&](const MemoryFile& candidate) { return candidate.name == file.name; });
        ASSERT_NE(original, setFiles.end()) << file.name;
        EXPECT_EQ(file.length, original->bytes.size());
        // The MD5 is compared against the whole file's bytes.
        EXPECT_EQ(file.md5, md5Of(original->bytes.data(), original->bytes.size()));
        ASSERT_EQ(file.slices.size(), 1u);
    }
}

}  // namespace

namespace {

// A source that counts the bytes read from it.
struct CountingSource {
    std::string bytes;
    uint64_t bytesRead = 0;
    Par2Source source()
    {
        Par2Source counted = memorySource(bytes);
        auto read = counted.read;
        // The wrapper captures this, so the CountingSource must stay in place while the source is
        // used.
        counted.read = [this, read](uint64_t offset, char* buffer, std::size_t count) {
            const int64_t got = read(offset, buffer, count);
            // A zero or negative result adds nothing to the count.
            bytesRead += got > 0 ? static_cast<uint64_t>(got) : 0;
            return got;
        };
        return counted;
    }
};

// A recovery slice header every `spacing` bytes, each claiming the rest of the file: read
// naively, every one would stream to the end.
std::string headersClaimingTheRest(std::size_t length, std::size_t spacing)
{
    std::string bytes = noise(length, 9);
    const std::string start = par2RecoverySliceStart(Par2Id{}, 0, 0, Md5Digest{});
    for (std::size_t at = 0; at + start.size() <= length; at += spacing) {
        bytes.replace(at, start.size(), start);
        std::string claimed;
        // The claim is the rest of the file rounded down to a multiple of 4: at 4096 in 16 MiB it
        // is 16,773,120.
        appendLittleEndian(claimed, (length - at) / 4 * 4, 8);
        bytes.replace(at + 8, 8, claimed);
    }
    return bytes;
}

TEST(Par2Reader, ReadsAHostileVolumeInTimeLinearInItsLength)
{
    // Sixteen MiB with a header every 4096 bytes gives 4096 headers; streaming each to the end
    // would read about 4096 × 8 MiB, some 32 GiB.
    CountingSource volume{headersClaimingTheRest(std::size_t{16} << 20, 4096)};
    Par2Findings findings;
    ASSERT_EQ(scanPar2Source(volume.source(), 0, findings), Par2ScanStatus::Ok);
    EXPECT_TRUE(findings.recoverySlices.empty());
    // The bound allows at most five times the file's length in bytes read.
    EXPECT_LE(volume.bytesRead, 5 * volume.bytes.size());
}

}  // namespace
