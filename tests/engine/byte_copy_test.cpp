/*
 * Tests the two range copiers between open files, copyOpenRange and copyAndHash. Each copy starts
 * at a seek position in a patternBytes source and must write exactly the requested bytes into a
 * destination that is emptied on open. It must also add their count to `moved`, and the hashing
 * copier must produce the SHA-256 of what it wrote. The ranges sit at and across copyChunkSize
 * boundaries. A short source or a negative count must fail without padding.
 */
#include "common/file_io.h"
#include "common/sha256.h"
#include "engine/byte_copy.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The reference digest, computed in one piece, to compare with what the hashing copier reports.
Sha256Digest digestOf(const std::string& bytes)
{
    Sha256Hash hash;
    startSha256(hash);
    addToSha256(hash, bytes.data(), bytes.size());
    return finishSha256(hash);
}

// Kept as int32_t so row values such as chunk + 5 fit RangeCase's int32_t fields without
// conversion.
constexpr int32_t chunk = copyChunkSize;

// The two ways a range is copied between open files: as the system can (copyOpenRange),
// and through the caller's buffer with its digest (copyAndHash).
enum class Copier { System, Hashing };

// `why` labels the row in failure messages. Each row's range of byteCount bytes from startPosition
// lies inside its sourceSize-byte source.
struct RangeCase {
    const char* why;
    std::size_t sourceSize;
    int32_t byteCount;
    int32_t startPosition;
};

class ByteCopyTest : public ::testing::TestWithParam<std::tuple<Copier, RangeCase>> {
protected:
    // Copies `byteCount` bytes from `startPosition` of the source into the emptied
    // destination with `copier`; the digest goes to `digest` for the hashing copier.
    CopyResult copy(Copier copier, int32_t byteCount, int32_t startPosition, Sha256Digest& digest)
    {
        SystemFile in = openForReading(source);
        SystemFile out = openForWriting(destination, WriteMode::Replace);
        EXPECT_TRUE(in.isOpen() && out.isOpen() && seekTo(in, startPosition));
        // One chunk of buffer for the hashing copier; the system copier is not given it.
        const std::unique_ptr<char[]> buffer(new char[chunk]);
        const CopyResult result = copier == Copier::System
                                      ? copyOpenRange(in, out, byteCount, &moved)
                                      : copyAndHash(in, &out, byteCount, buffer.get(), digest, &moved);
        // Only the destination's close is checked. The source was only read.
        closeFile(in);
        EXPECT_TRUE(closeFile(out));
        return result;
    }

    TempDir dir;
    std::string source = dir.path("source.bin");
    std::string destination = dir.path("destination.bin");
    // Byte count the copier adds to. gtest builds a new fixture for each test, so it starts at 0
    // every time.
    std::atomic<uint64_t> moved{0};
};

TEST_P(ByteCopyTest, CopiesExactlyTheRangeAndHashesWhatItWrote)
{
    const auto [copier, range] = GetParam();
    const std::string content = patternBytes(range.sourceSize);
    writeFile(source, content);
    // The destination starts 10 bytes longer than the source and full of 'x'. If the copier did
    // not empty it, trailing x's would remain, and the comparison below would catch them.
    writeFile(destination, std::string(range.sourceSize + 10, 'x'));
    Sha256Digest digest;

    EXPECT_EQ(copy(copier, range.byteCount, range.startPosition, digest).outcome, CopyComplete) << range.why;
    // Worked case "two and a half chunks": 2 * chunk + chunk / 2 bytes from position 3 end at 2.5
    // * chunk + 3, which is inside the 3 * chunk source.
    const std::string expected = content.substr(range.startPosition, range.byteCount);
    EXPECT_EQ(readFile(destination), expected) << range.why;
    EXPECT_EQ(moved.load(), static_cast<uint64_t>(range.byteCount)) << range.why;
    if (copier == Copier::Hashing) {
        EXPECT_TRUE(digest == digestOf(expected)) << range.why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ByteCopyTest,
    ::testing::Combine(::testing::Values(Copier::System, Copier::Hashing),
                       ::testing::Values(RangeCase{"nothing", 10, 0, 0}, RangeCase{"from the start", 10, 4, 0},
                                         RangeCase{"to the very end", 10, 2, 8},
                                         RangeCase{"exactly one chunk", chunk + 5, chunk, 5},
                                         RangeCase{"one chunk and one byte", chunk + 1, chunk + 1, 0},
                                         RangeCase{"two and a half chunks", 3 * chunk, 2 * chunk + chunk / 2, 3})));

// A source that ends before the range does is reported, with what it held copied and
// nothing made up; a negative count moves nothing.
class ShortSourceTest : public ByteCopyTest {};

TEST_P(ShortSourceTest, IsReportedAndNothingIsMadeUp)
{
    const Copier copier = std::get<0>(GetParam());
    writeFile(source, "0123456789");
    Sha256Digest digest;
    // Eight bytes from position 6 of a ten-byte source: only 4 remain. "6789" must still land, and
    // the result must be a read failure of kind FailureTooShort.
    const CopyResult result = copy(copier, 8, 6, digest);
    EXPECT_EQ(result.outcome, CopyReadFailed);
    EXPECT_EQ(result.problem.failure, FailureTooShort);
    EXPECT_EQ(readFile(destination), "6789");

    // A count of -1 fails as a read failure. Opening for replacing has already emptied the
    // destination, so an empty file shows that nothing was written.
    EXPECT_EQ(copy(copier, -1, 0, digest).outcome, CopyReadFailed);
    EXPECT_EQ(readFile(destination), "");
}

// The RangeCase value is unused; it only fills the tuple type the inherited fixture takes.
INSTANTIATE_TEST_SUITE_P(Copiers, ShortSourceTest,
                         ::testing::Combine(::testing::Values(Copier::System, Copier::Hashing),
                                            ::testing::Values(RangeCase{"", 0, 0, 0})));

// Without a destination the bytes are only read and hashed.
TEST(HashingCopy, WithoutADestinationOnlyHashes)
{
    TempDir dir;
    const std::string content = patternBytes(chunk * 2 + 3);
    writeFile(dir.path("source.bin"), content);
    SystemFile in = openForReading(dir.path("source.bin"));
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    Sha256Digest digest;
    // 2 * chunk + 3 bytes end 3 bytes into a third chunk, so the last read is a short one.
    EXPECT_EQ(copyAndHash(in, nullptr, static_cast<int32_t>(content.size()), buffer.get(), digest).outcome,
              CopyComplete);
    EXPECT_TRUE(digest == digestOf(content));
    closeFile(in);
}

}  // namespace
