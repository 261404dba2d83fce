// The writer's sets read back, each file rebuilt from the others and the recovery slice,
// across shapes of sets; the writer's refusals; the seam for exponents from 1 on.

#include "engine/par2/par2_rebuild.h"
#include "engine/par2/par2_writer.h"
#include "par2_test_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One shape per WrittenSet case: the input lengths, each written as its own file, and the slice
// size they are all protected with. The name is used only as the printed label.
struct SetShape {
    const char* name;
    std::vector<std::size_t> lengths;
    uint64_t sliceSize;
};

// Gives gtest the row's name as its printed parameter, so a failing case is shown by name rather
// than as the struct's bytes.
void PrintTo(const SetShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// Builds inputs named file0, file1 and so on, each filled with noise seeded by its index plus 10.
// Every file then holds different bytes, so a rebuild that read the wrong file would not match.
std::vector<MemoryFile> filesOf(const SetShape& shape)
{
    std::vector<MemoryFile> files;
    for (std::size_t i = 0; i < shape.lengths.size(); ++i)
        files.push_back({"file" + std::to_string(i), noise(shape.lengths[i], static_cast<unsigned>(i + 10))});
    return files;
}

// Looks files up by name because the set read back lists them in its own order, not in the order
// they were given. The caller must pass a name that is present.
const MemoryFile& fileNamed(const std::vector<MemoryFile>& files, const std::string& name)
{
    return *std::find_if(files.begin(), files.end(), [&](const MemoryFile& file) { return file.name == name; });
}

// Rebuilds file `lost` stripe by stripe from the volume and the other files, as the file
// layer does, checking the bytes as they come.
std::string rebuildInMemory(const Par2Set& set, std::size_t lost, const std::string& volume,
                            const std::vector<MemoryFile>& files, bool& matches)
{
    std::string rebuilt;
    Par2FileCheck check;
    startPar2FileCheck(check, set.files[lost], set.sliceSize);
    // The recovery slice the rebuild draws on. Its dataOffset locates the slice's bytes inside the
    // volume string.
    const Par2RecoverySliceAt& recovery = par2RebuildSource(set);
    for (uint64_t offset = 0; offset < set.files[lost].length; offset += par2StripeWidth) {
        // The width is capped by what is left of the slice, not of the file. With a slice of
        // 2W+100 (W = par2StripeWidth), the offsets 0, W and 2W give widths W, W and 100.
        const std::size_t width = static_cast<std::size_t>(std::min<uint64_t>(par2StripeWidth, set.sliceSize - offset));
        // Each stripe starts as the recovery bytes at the same offset. The other inputs are then
        // XORed out of it, leaving the lost file's bytes.
        std::string stripe = volume.substr(recovery.dataOffset + offset, width);
        // Each window names another input and the range of it that falls under this stripe. Only
        // intact files are read, looked up by name.
        for (const Par2InputWindow& input : par2RebuildWindows(set, {lost, 0}, offset, width))
            xorPar2Window(stripe.data(), fileNamed(files, set.files[input.file].name).bytes.data() + input.fileOffset,
                          input.count);
        // The result is compared whole with the original below, so the pieces returned here must
        // add up to exactly the file's length. This holds even when the slice runs past the end of
        // the file.
        const std::string_view bytes = par2RebuiltBytes(set, {lost, 0}, offset, stripe);
        // Pieces are fed to the check in file order, so the checksum sees the bytes exactly as
        // they will be written.
        addToPar2FileCheck(check, bytes.data(), bytes.size());
        rebuilt += bytes;
    }
    matches = finishPar2FileCheck(check);
    return rebuilt;
}

class WrittenSet : public ::testing::TestWithParam<SetShape> {};

TEST_P(WrittenSet, ReadsBackAndRebuildsEachFile)
{
    // Builds the inputs for the case and protects them with its slice size.
    const std::vector<MemoryFile> files = filesOf(GetParam());
    const MemorySet written = protectInMemory(files, GetParam().sliceSize);
    ASSERT_FALSE(written.index.empty());
    Par2Set set;
    // Reads the index and the first volume together into one set.
    ASSERT_EQ(readInMemory({written.index, written.volumes[0]}, set), Par2SetStatus::Ok);
    ASSERT_EQ(set.files.size(), files.size());
    // These shapes each give one recovery slice, so only one file can be lost at a time.
    ASSERT_EQ(set.recoverySlices.size(), 1u);
    // Each file is treated in turn as the lost one, with every other file intact.
    for (std::size_t lost = 0; lost < set.files.size(); ++lost) {
        // The plan must be accepted before any bytes are rebuilt.
        ASSERT_EQ(checkPar2Rebuild(set, lost), Par2RebuildStatus::Ok);
        bool matches = false;
        const std::string rebuilt = rebuildInMemory(set, lost, written.volumes[0], files, matches);
        EXPECT_TRUE(matches) << set.files[lost].name;
        EXPECT_TRUE(rebuilt == fileNamed(files, set.files[lost].name).bytes) << set.files[lost].name;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Par2Writer, WrittenSet, ::testing::Values(
    SetShape{"parts and a short last part and a small info file", {400, 400, 123, 17}, 400},
    SetShape{"one file", {8}, 8},
    SetShape{"every file below the slice", {1, 2, 3}, 4},
    SetShape{"odd lengths", {9, 7, 5}, 12},
    SetShape{"slices over several stripes", {par2StripeWidth * 2 + 100, par2StripeWidth + 3, 5}, par2StripeWidth * 2 + 100}));
// clang-format on

TEST(Par2FileCheck, TellsDamageLengthAndMissingChecksums)
{
    const std::vector<MemoryFile> files = {{"a", noise(50, 1)}, {"b", noise(30, 2)}};
    // A slice size of 52 is larger than both files, so each file is a single slice.
    const MemorySet written = protectInMemory(files, 52);
    Par2Set set;
    // Only the index is read, because the check needs only the file's entry and slice size.
    ASSERT_EQ(readInMemory({written.index}, set), Par2SetStatus::Ok);
    const Par2FileEntry& entry = set.files[0];
    const std::string good = fileNamed(files, entry.name).bytes;
    // Flips one bit of byte 3 while keeping the length the same.
    std::string flipped = good;
    flipped[3] ^= 1;
    // Appends one zero byte, so only the length differs from the original.
    const std::string longer = good + '\0';
    for (const std::string* bytes : std::vector<const std::string*>{&good, &flipped, &longer}) {
        Par2FileCheck check;
        startPar2FileCheck(check, entry, set.sliceSize);
        addToPar2FileCheck(check, bytes->data(), bytes->size());
        // Comparing pointers picks out the untouched copy, the only one expected to pass.
        EXPECT_EQ(finishPar2FileCheck(check), bytes == &good);
    }
}

TEST(Par2Rebuild, SaysWhyAFileCannotBeRebuilt)
{
    const std::vector<MemoryFile> files = {{"a", noise(50, 1)}, {"b", noise(130, 2)}};
    // Only "a" is protected, so the set holds a single file.
    const MemorySet written = protectInMemory({files[0]}, 52);
    Par2Set set;
    ASSERT_EQ(readInMemory({written.index}, set), Par2SetStatus::Ok);
    // Read from the index alone, the set has no recovery slice yet.
    EXPECT_EQ(checkPar2Rebuild(set, 0), Par2RebuildStatus::NoRecoverySlice);
    // Reads the volume into the same set. The check passing next shows its recovery slice was
    // added to what was already read.
    ASSERT_EQ(readInMemory({written.volumes[0]}, set), Par2SetStatus::Ok);
    EXPECT_EQ(checkPar2Rebuild(set, 0), Par2RebuildStatus::Ok);
    // Without the file's checksums the rebuild is refused, even though a recovery slice is
    // present.
    set.files[0].checksummed = false;
    EXPECT_EQ(checkPar2Rebuild(set, 0), Par2RebuildStatus::FileNotDescribed);
    set.files[0].checksummed = true;
    // A length of 53 with a slice size of 52 needs two slices, which this rebuild does not take.
    set.files[0].length = 53;
    EXPECT_EQ(checkPar2Rebuild(set, 0), Par2RebuildStatus::MoreThanOneSlice);
}

// Inputs are given only as a name and a length, since startPar2Writer reads no bytes. The status
// is the refusal the row expects.
struct RefusalRow {
    const char* name;
    std::vector<Par2InputFile> files;
    uint64_t sliceSize;
    std::vector<uint32_t> exponents;
    Par2WriterStatus status;
};

void PrintTo(const RefusalRow& row, std::ostream* out)
{
    *out << row.name;
}

class WriterRefusal : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(WriterRefusal, NamesTheReason)
{
    Par2Writer writer;
    // Only the start is checked. Every refusal in the table must show up here, before any data is
    // written.
    EXPECT_EQ(startPar2Writer(writer, GetParam().files, GetParam().sliceSize, GetParam().exponents), GetParam().status);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Par2Writer, WriterRefusal, ::testing::Values(
    RefusalRow{"a valid set",             {{"a", 4}},          4, {0}, Par2WriterStatus::Ok},
    RefusalRow{"no files",                {},                  4, {0}, Par2WriterStatus::NoFiles},
    RefusalRow{"a slice size of 0",       {{"a", 4}},          0, {0}, Par2WriterStatus::SliceSizeInvalid},
    RefusalRow{"a slice size of 6",       {{"a", 4}},          6, {0}, Par2WriterStatus::SliceSizeInvalid},
    RefusalRow{"an empty file",           {{"a", 4}, {"b", 0}}, 4, {0}, Par2WriterStatus::FileEmpty},
    RefusalRow{"a file beyond the slice", {{"a", 5}},          4, {0}, Par2WriterStatus::FileLargerThanSlice},
    RefusalRow{"no exponent",             {{"a", 4}},          4, {},  Par2WriterStatus::NoExponent},
    RefusalRow{"exponent 1, no arithmetic", {{"a", 4}},        4, {0, 1}, Par2WriterStatus::NoArithmetic},
    RefusalRow{"more files than slices allowed",
               std::vector<Par2InputFile>(par2MostInputSlices + 1, Par2InputFile{"a", 4}), 4, {0},
               Par2WriterStatus::TooManyFiles}));
// clang-format on

// A stand-in for GF(2^16): multiplies by XOR-ing `constant` times, and notes each call, so
// the test sees which constant each input is given and in which order the inputs count.
std::vector<std::pair<uint32_t, uint32_t>> coefficientCalls;

// Records each call and returns inputNumber + 1 as the coefficient. Inputs 0, 1 and 2 therefore
// get 1, 2 and 3.
uint16_t recordingCoefficient(uint32_t inputNumber, uint32_t exponent)
{
    coefficientCalls.emplace_back(inputNumber, exponent);
    return static_cast<uint16_t>(inputNumber + 1);
}

// XORing the same bytes twice cancels out. An odd constant adds the source once and an even one
// leaves the destination unchanged, so constants 1, 2 and 3 keep, drop and keep.
void repeatedXor(char* destination, const char* source, std::size_t length, uint16_t constant)
{
    for (uint16_t i = 0; i < constant; ++i)
        xorPar2Window(destination, source, length);
}

TEST(Par2WriterSeam, NumbersInputsInMainsOrderForExponentsFromOne)
{
    // One input is 7 bytes against a slice of 8, so its slice has a byte past the file's end.
    const std::vector<MemoryFile> files = {{"a", noise(7, 1)}, {"b", noise(8, 2)}, {"c", noise(8, 3)}};
    coefficientCalls.clear();
    // Exponents 0 and 1 give two volumes. The second holds the slice built with the recording
    // arithmetic.
    const MemorySet written = protectInMemory(files, 8, {0, 1}, Par2Arithmetic{repeatedXor, recordingCoefficient});
    ASSERT_EQ(written.volumes.size(), 2u);
    Par2Set set;
    // Reads only the second volume, so its one recovery slice is the exponent-1 slice.
    ASSERT_EQ(readInMemory({written.volumes[1]}, set), Par2SetStatus::Ok);
    ASSERT_EQ(set.recoverySlices.size(), 1u);
    EXPECT_EQ(set.recoverySlices[0].exponent, 1u);
    // Input n is multiplied by n + 1: odd multipliers keep inputs 0 and 2, even drop input 1.
    std::string expected(8, '\0');
    // The expected bytes start as 8 zeros, and each input is XORed in over its own length only. A
    // 7-byte input therefore leaves the last byte untouched.
    for (uint32_t n : {0u, 2u})
        xorPar2Window(expected.data(), fileNamed(files, set.files[n].name).bytes.data(),
                      fileNamed(files, set.files[n].name).bytes.size());
    // The slice's data begins par2RecoverySliceStartSize bytes into the volume.
    EXPECT_TRUE(written.volumes[1].substr(par2RecoverySliceStartSize, 8) == expected);
    // Three calls, one per input, show that exponent 0 never asks for a coefficient.
    EXPECT_EQ(coefficientCalls.size(), 3u);
}

}  // namespace
