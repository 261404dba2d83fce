// Sets damaged as media, downloads and interrupted jobs damage them: a merge never ends in
// success unless the merged bytes are the original's, and it ends with the code its order
// of precedence gives; verify never calls a set whole that does not merge to success.

#include "common/job_state.h"
#include "engine/checksum_list.h"
#include "engine/part_set.h"
#include "engine/part_threads.h"
#include "engine/set_check.h"
#include "engine/set_pass.h"
#include "fake_free_space.h"
#include "worker_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Damage {
    None,
    FlipInFirstPart,
    FlipInMiddlePart,
    FlipInLastPart,
    SwapTwoParts,
    LinkToAnotherPart,
    LinkToAnotherPartWithoutList,
    LinkToTheMergedFile,
    MoveOneByte,
    MoveOneByteWithoutList,
    ListLacksALine,
    ListLineMalformed,
    ListHasTwoLinesForAPart,
    ListOfAnotherSet,
    ListRemoved,
    InfoFileChanged,
    FirstPartAloneShort,
    LastPartShortWithoutList,
    ListWithUtf8Mark,
    ListInUtf16LittleEndian,
    ListInUtf16BigEndian,
    ListInUtf16WithoutMark,
    ListWithCrLfAndDotSlashNames,
    ListEmpty,
    ListCutBeforeItsFirstLineEnd,
    ListIsADirectory,
};

struct DamageCase {
    const char* why;
    Damage damage;
    int32_t code;  // the merge's code
    // The part the report must name first, as changed or of the wrong size; noPart when it
    // must name none (a list that cannot vouch is named, never the parts); 0: not checked.
    int32_t named = 0;
};

constexpr int32_t noPart = -1;

// `text` in UTF-16, little- or big-endian, after its byte-order mark when `withMark`.
std::string utf16Of(const std::string& text, bool littleEndian, bool withMark)
{
    std::string units = withMark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : text) {
        units += littleEndian ? c : '\0';
        units += littleEndian ? '\0' : c;
    }
    return units;
}

// The first part the report names as changed or of the wrong size, or noPart.
int32_t firstNamedPart(const SetReport& report)
{
    int32_t first = noPart;
    for (const PartList* parts : {&report.changedParts, &report.wrongSizeParts}) {
        if (!parts->first.empty() && (first == noPart || parts->first.front() < first))
            first = parts->first.front();
    }
    return first;
}

// Every case runs with parts copied one after another (1000 bytes, and several buffers) and
// with parts copied two at a time.
constexpr uint32_t smallPart = 1000;
constexpr uint32_t largePart = 150 * 1024;
constexpr uint32_t parallelPart = 2 * parallelPartSize;  // the last of 5 parts has half

class DamagedSetTest : public WorkerTest, public ::testing::WithParamInterface<std::tuple<DamageCase, uint32_t>> {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        partSize = std::get<1>(GetParam());
        original = patternBytes(partSize * 4 + partSize / 2, 3);
        writeFile(input, original);
        ASSERT_EQ(split(input, partSize), StatusOk);
        ASSERT_EQ(readFile(infoName(base)).empty(), false);
    }

    void flipByteOf(int32_t part, std::size_t at)
    {
        std::string bytes = readFile(partName(base, part));
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        writeFile(partName(base, part), bytes);
    }
    // Rewrites the list with `edit` applied to its lines.
    template <typename Edit>
    void editList(Edit edit)
    {
        std::istringstream lines(readFile(checksumListName(base)));
        std::vector<std::string> kept;
        for (std::string line; std::getline(lines, line);)
            kept.push_back(line);
        edit(kept);
        std::string text;
        for (const std::string& line : kept)
            text += line + "\n";
        writeFile(checksumListName(base), text);
    }
    // A symbolic link at `link`; where the system makes none (Windows without the right to),
    // a hard link to an existing `target` when `hardLinkInstead` is true.
    void linkOrSkip(const std::string& target, const std::string& link, bool hardLinkInstead)
    {
        fs::remove(link);
        std::error_code error;
        fs::create_symlink(target, link, error);
        if (error && hardLinkInstead) {
            error.clear();
            fs::create_hard_link(target, link, error);
        }
        if (error)
            GTEST_SKIP() << "no such link here: " << error.message();
    }

    void damage(Damage kind)
    {
        switch (kind) {
        case Damage::None:
            break;
        case Damage::FlipInFirstPart:
            flipByteOf(1, 0);
            break;
        case Damage::FlipInMiddlePart:
            flipByteOf(3, partSize / 2);
            break;
        case Damage::FlipInLastPart:
            flipByteOf(5, partSize / 2 - 1);
            break;
        case Damage::SwapTwoParts: {
            const std::string second = readFile(partName(base, 2));
            writeFile(partName(base, 2), readFile(partName(base, 3)));
            writeFile(partName(base, 3), second);
            break;
        }
        case Damage::LinkToAnotherPartWithoutList:
            fs::remove(checksumListName(base));
            [[fallthrough]];
        case Damage::LinkToAnotherPart:
            linkOrSkip(partName(base, 2), partName(base, 4), true);
            break;
        case Damage::LinkToTheMergedFile:
            linkOrSkip(mergedName(base, ".bin"), partName(base, 3), false);
            break;
        case Damage::MoveOneByteWithoutList:
            fs::remove(checksumListName(base));
            [[fallthrough]];
        case Damage::MoveOneByte: {
            const std::string first = readFile(partName(base, 1));
            const std::string second = readFile(partName(base, 2));
            writeFile(partName(base, 1), first + second.substr(0, 1));
            writeFile(partName(base, 2), second.substr(1));
            break;
        }
        case Damage::ListLacksALine:
            editList([](std::vector<std::string>& lines) { lines.erase(lines.begin() + 2); });
            break;
        case Damage::ListLineMalformed:
            editList([](std::vector<std::string>& lines) { lines[1].erase(64, 1); });
            break;
        case Damage::ListHasTwoLinesForAPart:
            editList(
                [](std::vector<std::string>& lines) { lines.push_back(std::string(64, '0') + "  data_part2.qv"); });
            break;
        case Damage::ListOfAnotherSet:
            editList([](std::vector<std::string>& lines) {
                for (std::string& line : lines)
                    line.replace(line.find("data_"), 5, "dada_");
            });
            break;
        case Damage::ListRemoved:
            fs::remove(checksumListName(base));
            break;
        case Damage::InfoFileChanged:
            writeFile(infoName(base), readFile(infoName(base)) + "\nmore");
            break;
        default:
            damageSizesOrList(kind);
        }
    }

    void damageSizesOrList(Damage kind)
    {
        const std::string list = readFile(checksumListName(base));
        switch (kind) {
        case Damage::FirstPartAloneShort:
            // Without a list only the size rule can tell which part is damaged.
            fs::remove(checksumListName(base));
            writeFile(partName(base, 1), readFile(partName(base, 1)).substr(1));
            break;
        case Damage::LastPartShortWithoutList:
            fs::remove(checksumListName(base));
            writeFile(partName(base, 5), readFile(partName(base, 5)).substr(1));
            break;
        case Damage::ListWithUtf8Mark:
            writeFile(checksumListName(base), "\xEF\xBB\xBF" + list);
            break;
        case Damage::ListInUtf16LittleEndian:
        case Damage::ListInUtf16BigEndian:
        case Damage::ListInUtf16WithoutMark:
            writeFile(checksumListName(base),
                      utf16Of(list, kind != Damage::ListInUtf16BigEndian, kind != Damage::ListInUtf16WithoutMark));
            break;
        case Damage::ListWithCrLfAndDotSlashNames:
            editList([](std::vector<std::string>& lines) {
                for (std::string& line : lines)
                    line.insert(66, "./").append("\r");
            });
            break;
        case Damage::ListEmpty:
            writeFile(checksumListName(base), "");
            break;
        case Damage::ListCutBeforeItsFirstLineEnd:
            writeFile(checksumListName(base), list.substr(0, 70));
            break;
        case Damage::ListIsADirectory:
            fs::remove(checksumListName(base));
            fs::create_directory(checksumListName(base));
            break;
        default:
            break;
        }
    }

    uint32_t partSize = 0;
    std::string original;
    std::string input = dir.path("data.bin");
    std::string base = dir.path("data");
    std::string merged = dir.path("data_merged.bin");
};

TEST_P(DamagedSetTest, NeverMergesToSuccessUnlessTheBytesAreTheOriginal)
{
    const DamageCase& broken = std::get<0>(GetParam());
    fs::remove(input);
    damage(broken.damage);
    if (IsSkipped())
        return;

    const SetReport report = checkPartSet(partName(base, 1));
    const int32_t code = merge(partName(base, 1));
    EXPECT_EQ(code, broken.code) << broken.why;
    if (code == StatusOk) {
        EXPECT_EQ(readFile(merged), original) << broken.why;
        EXPECT_EQ(jobState.checksumsChecked.load(), broken.damage != Damage::ListRemoved) << broken.why;
    } else {
        EXPECT_FALSE(jobState.checksumsChecked.load()) << broken.why;
    }
    // Verify reads the same set: it calls whole only what merges to success, and names the
    // same damaged part by the same size rule.
    EXPECT_EQ(report.whole(), code == StatusOk) << broken.why;
    if (broken.named != 0) {
        EXPECT_EQ(firstNamedPart(report), broken.named) << broken.why;
        EXPECT_EQ(firstNamedPart(lastSetReport()), broken.named) << broken.why;
    }
    // A damaged part's bytes stay in the merged file, which keeps its name; every case
    // here keeps the total size.
    if (code == StatusPartChanged && broken.damage != Damage::FirstPartAloneShort &&
        broken.damage != Damage::LastPartShortWithoutList) {
        EXPECT_EQ(fs::file_size(merged), original.size()) << broken.why;
    }
    // A list that cannot be read ends the merge with 207, with the merged file kept.
    if (broken.damage == Damage::ListIsADirectory) {
        EXPECT_EQ(readFile(merged), original) << broken.why;
        EXPECT_EQ(report.listState, ListState::Unreadable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSetTest,
    ::testing::Combine(
        ::testing::Values(
            DamageCase{"an intact set", Damage::None, StatusOk},
            DamageCase{"a flipped byte in the first part", Damage::FlipInFirstPart, StatusPartChanged},
            DamageCase{"a flipped byte in a middle part", Damage::FlipInMiddlePart, StatusPartChanged},
            DamageCase{"a flipped byte in the last part", Damage::FlipInLastPart, StatusPartChanged},
            DamageCase{"two parts of equal size swapped", Damage::SwapTwoParts, StatusPartChanged},
            DamageCase{"a part linked to another part", Damage::LinkToAnotherPart, StatusPartChanged},
            DamageCase{"a part linked to another, no list", Damage::LinkToAnotherPartWithoutList, StatusPartChanged},
            DamageCase{"a part linked to the merged file", Damage::LinkToTheMergedFile, StatusPartMissing},
            DamageCase{"one byte moved between two parts", Damage::MoveOneByte, StatusPartChanged},
            DamageCase{"one byte moved, no list", Damage::MoveOneByteWithoutList, StatusPartChanged},
            DamageCase{"a list without a part's line", Damage::ListLacksALine, StatusPartChanged, noPart},
            DamageCase{"a malformed line", Damage::ListLineMalformed, StatusPartChanged, noPart},
            DamageCase{"two lines for one part", Damage::ListHasTwoLinesForAPart, StatusPartChanged},
            DamageCase{"another set's lines", Damage::ListOfAnotherSet, StatusPartChanged, noPart},
            DamageCase{"the list removed", Damage::ListRemoved, StatusOk},
            DamageCase{"the info file changed", Damage::InfoFileChanged, StatusPartChanged},
            DamageCase{"part 1 alone short, no list", Damage::FirstPartAloneShort, StatusPartChanged, 1},
            DamageCase{"a short last part, no list", Damage::LastPartShortWithoutList, StatusPartChanged, 5},
            DamageCase{"a list with a UTF-8 mark", Damage::ListWithUtf8Mark, StatusOk},
            DamageCase{"a UTF-16 LE list", Damage::ListInUtf16LittleEndian, StatusOk},
            DamageCase{"a UTF-16 BE list", Damage::ListInUtf16BigEndian, StatusOk},
            DamageCase{"a UTF-16 list without its mark", Damage::ListInUtf16WithoutMark, StatusPartChanged, noPart},
            DamageCase{"CR LF ends and ./ names", Damage::ListWithCrLfAndDotSlashNames, StatusOk},
            DamageCase{"an empty list", Damage::ListEmpty, StatusPartChanged, noPart},
            DamageCase{"a list cut before its first line end", Damage::ListCutBeforeItsFirstLineEnd, StatusPartChanged,
                       noPart},
            DamageCase{"a directory at the list's name", Damage::ListIsADirectory, StatusPartMissing, noPart}),
        ::testing::Values(smallPart, largePart, parallelPart)),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        const uint32_t size = std::get<1>(info.param);
        return name + (size == smallPart ? "_small" : size == largePart ? "_large" : "_two_at_a_time");
    });

// A split that ends before its set is written (no space, a vanished input) removes nothing
// of an earlier set of the same names.
TEST_F(WorkerTest, ASplitRefusedBeforeItsFirstPartRemovesNothing)
{
    const std::string base = dir.path("report");
    makeReportSet();
    const std::string info = readFile(infoName(base));
    const std::string list = readFile(checksumListName(base));
    ASSERT_FALSE(list.empty());

    fakeVolume.freeBytes = 9;
    EXPECT_EQ(split(dir.path("report.txt"), 4), StatusNoSpace);
    fakeVolume.freeBytes = uint64_t{1} << 40;
    EXPECT_EQ(split(dir.path("gone.txt"), 4), StatusInputMissing);
    writeFile(dir.path("report.txt"), "1");
    EXPECT_EQ(split(dir.path("report.txt"), 4), StatusInputChanged);

    EXPECT_EQ(readFile(infoName(base)), info);
    EXPECT_EQ(readFile(checksumListName(base)), list);
}

// A missing part outranks a changed one, and a changed one a merged file of the wrong size.
TEST_F(WorkerTest, AMissingPartOutranksAChangedOne)
{
    const std::string input = dir.path("data.bin");
    writeFile(input, patternBytes(5000));
    ASSERT_EQ(split(input, 1000), StatusOk);
    std::string first = readFile(partName(dir.path("data"), 1));
    first[0] = static_cast<char>(first[0] ^ 0x40);
    writeFile(partName(dir.path("data"), 1), first);
    fs::remove(partName(dir.path("data"), 4));
    EXPECT_EQ(merge(infoName(dir.path("data"))), StatusPartMissing);
}

}  // namespace
