/*
 * Drives Start Splitting through the shell on the fake window system and checks the exact calls
 * the shell makes. A refusal test covers each value rule, a vanished file and each size limit, and
 * checks whether the message appears in a message box or in the status text. A separate test
 * covers file names whose part set could not be merged back, refused after the limits. Accepted
 * splits start the real worker on a real file. Those tests wait for the outcome text, then check
 * each part's size and that the parts joined in order equal the source. Two more tests cover the
 * recovery toggle and when the choice and value are read.
 */
#include "tests/shell/shell_test_support.h"

#include "common/job_state.h"
#include "common/platform.h"
#include "shell/shell.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr uint64_t limitSize = 314572800;  // 300 MB of 1,048,576 bytes

// Every press of Start Splitting first reads radio 112 and the text of 114, before any check. Each
// expected log therefore begins with these two lines.
const Log readsOfTheChoice = {"isRadioChecked 112", "readControlText 114"};

enum class Shown { MessageBox, StatusText };

// A Start Splitting that is refused. `fileSize` < 0 means the chosen file has vanished.
struct Refusal {
    const char* name;
    bool byCount;
    const char* valueText;
    int64_t fileSize;
    const char* message;
    Shown shown;
};

class SplitRefusalTest : public ShellTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SplitRefusalTest, ShowsItsMessageInItsPlaceAndChangesNothingElse)
{
    const Refusal& refusal = GetParam();
    // A vanished file is still created with 10 bytes, so that Open accepts it; it is removed only
    // after being chosen.
    const auto chosen =
        makeSparseFile("chosen.bin", refusal.fileSize < 0 ? 10 : static_cast<uint64_t>(refusal.fileSize));
    chooseFile(chosen);
    if (refusal.fileSize < 0)
        std::filesystem::remove(chosen);
    showSplitPanelWith(refusal.valueText, refusal.byCount);
    const std::string statusBefore = statusTextNow();

    onCommand(IDC_START_SPLIT);

    Log expected = readsOfTheChoice;
    if (refusal.shown == Shown::MessageBox)
        expected.push_back(errorBoxLine(refusal.message));
    else
        expected.push_back(std::string("setControlText 111 ") + refusal.message);
    EXPECT_EQ(fakeLog(), expected);
    // A message box leaves the status text as it was; a status refusal replaces it with the
    // message.
    EXPECT_EQ(statusTextNow(), refusal.shown == Shown::MessageBox ? statusBefore : std::string(refusal.message));
    EXPECT_EQ(std::string(jobState.selectedPath), chosen.string());
    EXPECT_EQ(liveControl(IDC_VALUE)->text, refusal.valueText);
    EXPECT_EQ(liveControl(IDC_BY_COUNT)->checked, refusal.byCount);
    EXPECT_EQ(liveControl(IDC_BY_SIZE)->checked, !refusal.byCount);
    // A refusal starts no thread and leaves the job idle.
    EXPECT_TRUE(fakeThreadStarts().empty());
    EXPECT_TRUE(jobState.idle.load());
}

INSTANTIATE_TEST_SUITE_P(
    Split, SplitRefusalTest,
    ::testing::Values(
        // The value rules, in their order, as message boxes.
        Refusal{"Empty", true, "", 10, emptyValueText, Shown::MessageBox},
        Refusal{"ElevenDigits", true, "12345678901", 10, tooManyCharactersText, Shown::MessageBox},
        Refusal{"LongTextReadCutToEleven", false, "1234567890123456", 10, tooManyCharactersText, Shown::MessageBox},
        Refusal{"ElevenCharactersNotDigits", true, "abcdefghijk", 10, tooManyCharactersText, Shown::MessageBox},
        Refusal{"LeadingBlank", true, " 5", 10, notDigitsText, Shown::MessageBox},
        Refusal{"TrailingBlank", true, "5 ", 10, notDigitsText, Shown::MessageBox},
        Refusal{"Minus", true, "-5", 10, notDigitsText, Shown::MessageBox},
        Refusal{"Plus", false, "+5", 10, notDigitsText, Shown::MessageBox},
        Refusal{"DecimalPoint", true, "1.5", 10, notDigitsText, Shown::MessageBox},
        Refusal{"Exponent", false, "1e3", 10, notDigitsText, Shown::MessageBox},
        Refusal{"Zero", true, "0", 10, zeroValueText, Shown::MessageBox},
        Refusal{"TenZeros", false, "0000000000", 10, zeroValueText, Shown::MessageBox},
        // The value comes before the file; then the file must open.
        Refusal{"BadValueBeforeVanishedFile", true, "x", -1, notDigitsText, Shown::MessageBox},
        Refusal{"VanishedFile", true, "2", -1, inputNotOpenedText, Shown::MessageBox},
        // The limits, in their order, as the status text.
        Refusal{"OneByteOver300MB", true, "2", limitSize + 1, over300MbText, Shown::StatusText},
        Refusal{"FiveGigabytes", false, "1", 5ull * 1024 * 1024 * 1024, over300MbText, Shown::StatusText},
        Refusal{"EmptyFile", true, "9999999999", 0, tooSmallText, Shown::StatusText},
        Refusal{"OneByteFile", false, "1", 1, tooSmallText, Shown::StatusText},
        Refusal{"Exactly300MBPassesTheSizeLimit", true, "9999999999", limitSize, tooManyPartsText, Shown::StatusText},
        Refusal{"TwoBytesPassTheSmallLimit", true, "3", 2, tooManyPartsText, Shown::StatusText},
        Refusal{"OneMorePartThanBytes", true, "11", 10, tooManyPartsText, Shown::StatusText},
        Refusal{"TenNinesByCount", true, "9999999999", 10, tooManyPartsText, Shown::StatusText},
        Refusal{"TenNinesBySize", false, "9999999999", 10, partTooLargeText, Shown::StatusText},
        Refusal{"OneKilobyteOf1023Bytes", false, "1", 1023, partTooLargeText, Shown::StatusText},
        Refusal{"FourGibibyteParts", false, "4194304", limitSize, partTooLargeText, Shown::StatusText}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A file whose set could not be merged back: refused after the limits, in the status text.
struct UnmergeableSet {
    const char* name;
    std::string fileName;
    const char* valueText;
    uint64_t fileSize;
    const char* message;
};

class UnmergeableSetTest : public ShellTest, public ::testing::WithParamInterface<UnmergeableSet> {
protected:
    // A name whose own path has `length` characters, in directories of the test's own.
    std::filesystem::path pathOfLength(std::size_t length, const std::string& extension)
    {
        // The 100-character folder name makes a long path easy to reach.
        std::filesystem::path folder = directory / std::string(100, 'd');
        std::filesystem::create_directories(folder);
        // Counts the folder, one separator and the extension. The name fills the rest, so the
        // whole path string has exactly `length` characters; `length` must exceed `used`.
        const std::size_t used = folder.string().size() + 1 + extension.size();
        return folder / (std::string(length - used, 'n') + extension);
    }
};

TEST_P(UnmergeableSetTest, IsRefusedAfterTheLimits)
{
    const UnmergeableSet& set = GetParam();
    const bool highByte = set.fileName.find('\x8A') != std::string::npos;
    if (highByte && pathSeparator == '\\')
        GTEST_SKIP() << "std::filesystem takes narrow names as UTF-8 here, the program as ANSI";
    // An empty fileName selects the 254-character path.
    const auto chosen = set.fileName.empty() ? pathOfLength(254, ".txt") : directory / set.fileName;
    // A patterned source is copied to the chosen name, because makeFile only writes inside the
    // test directory.
    std::filesystem::copy_file(makeFile("source.bin", set.fileSize), chosen);
    chooseFile(chosen);
    showSplitPanelWith(set.valueText, true);

    onCommand(IDC_START_SPLIT);

    Log expected = readsOfTheChoice;
    expected.push_back(std::string("setControlText 111 ") + set.message);
    EXPECT_EQ(fakeLog(), expected);
    EXPECT_TRUE(fakeThreadStarts().empty());
    EXPECT_EQ(std::string(jobState.selectedPath), chosen.string());
}

INSTANTIATE_TEST_SUITE_P(
    Split, UnmergeableSetTest,
    ::testing::Values(
        // The transform turns 0x8A into a line end (UTF-8 "\xD1\x8A" is a Cyrillic letter).
        UnmergeableSet{"ExtensionWithALineEndByte", "notes.\x8A", "2", 10, extensionNotRecordableText},
        UnmergeableSet{"ExtensionWithDel", "notes.t\x7F", "2", 10, extensionNotRecordableText},
        // The limits come first.
        UnmergeableSet{"LimitsComeFirst", "notes.t\x7F", "11", 10, tooManyPartsText},
        // A path of 254 characters: its parts' names have more than 259.
        UnmergeableSet{"NamesOverTheLongestPath", "", "2", 10, partNamesTooLongText}),
    [](const ::testing::TestParamInfo<UnmergeableSet>& info) { return std::string(info.param.name); });

// A Start Splitting that passes every check: the real worker splits a real file.
struct AcceptedSplit {
    const char* name;
    bool byCount;
    const char* valueText;
    uint64_t fileSize;
    std::vector<uint64_t> partSizes;
};

class AcceptedSplitTest : public ShellTest, public ::testing::WithParamInterface<AcceptedSplit> {};

TEST_P(AcceptedSplitTest, LaunchesTheWorkerAndShowsTheOutcomeAfterTheWaitingText)
{
    const AcceptedSplit& split = GetParam();
    const auto chosen = makeFile("data.bin", split.fileSize);
    chooseFile(chosen);
    showSplitPanelWith(split.valueText, split.byCount);

    onCommand(IDC_START_SPLIT);

    Log expected = readsOfTheChoice;
    // Once every check passes, the shell starts the worker, sleeps 100 ms, starts the status
    // reporter and only then shows the waiting text.
    expected.insert(expected.end(), {"startThread splitWorker", "sleepMilliseconds 100", "startThread statusReporter",
                                     std::string("setControlText 111 ") + splittingText});
    EXPECT_EQ(fakeLog(), expected);
    EXPECT_EQ(statusTextNow(), splittingText);
    // The selected path is cleared once the job is launched.
    EXPECT_EQ(jobState.selectedPath[0], '\0');

    // The outcome arrives as a sent status text, logged with the "sent" prefix.
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    EXPECT_EQ(statusTextNow(), successText);
    EXPECT_EQ(fakeLog().back(), "sent setControlText 111 The operation was successful.");
    joinFakeThreads();

    // The panel stays as it was, choice and text included.
    EXPECT_EQ(liveControl(IDC_VALUE)->text, split.valueText);
    EXPECT_EQ(liveControl(IDC_BY_COUNT)->checked, split.byCount);

    std::string joined;
    for (std::size_t index = 0; index < split.partSizes.size(); ++index) {
        // Parts are named after the file's stem, numbered from 1, with the .qv extension.
        const auto part = directory / ("data_part" + std::to_string(index + 1) + ".qv");
        ASSERT_TRUE(std::filesystem::exists(part)) << part;
        EXPECT_EQ(std::filesystem::file_size(part), split.partSizes[index]) << part;
        joined += fileBytes(part);
    }
    // No part exists beyond the expected count.
    EXPECT_FALSE(
        std::filesystem::exists(directory / ("data_part" + std::to_string(split.partSizes.size() + 1) + ".qv")));
    EXPECT_TRUE(std::filesystem::exists(directory / "data_part0.qvo"));
    // The parts joined in order must equal the source byte for byte.
    EXPECT_EQ(joined, fileBytes(chosen));
}

// The recovery command: off when the program starts; each choice turns it over, marks the
// menu item and says so in the status text; while on, every split adds the recovery files.
TEST_F(ShellTest, RecoveryCommandTurnsRecoveryDataOnAndOffForEverySplit)
{
    const auto chosen = makeFile("data.bin", 10);
    onCommand(IDM_RECOVERY);
    // Menu item 107 gets a check mark, and the status text confirms the change.
    EXPECT_EQ(fakeLog(), (Log{"setMenuItemChecked 107 1", std::string("setControlText 111 ") + recoveryOnText}));
    chooseFile(chosen);
    showSplitPanelWith("3", true);
    onCommand(IDC_START_SPLIT);
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    EXPECT_EQ(statusTextNow(), successText);
    EXPECT_TRUE(std::filesystem::exists(directory / "data_parts.par2"));
    EXPECT_TRUE(std::filesystem::exists(directory / "data_parts.vol0+1.par2"));

    clearFakeLog();
    onCommand(IDM_RECOVERY);
    EXPECT_EQ(fakeLog(), (Log{"setMenuItemChecked 107 0", std::string("setControlText 111 ") + recoveryOffText}));
    chooseFile(chosen);
    showSplitPanelWith("3", true);
    onCommand(IDC_START_SPLIT);
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    // The split still succeeds and makes its third part, but writes no PAR2 files.
    EXPECT_TRUE(std::filesystem::exists(directory / "data_part3.qv"));
    EXPECT_FALSE(std::filesystem::exists(directory / "data_parts.par2"));
    EXPECT_FALSE(std::filesystem::exists(directory / "data_parts.vol0+1.par2"));
}

// With recovery on, a split of more parts than PAR2 holds is refused before anything is
// written; 32,767 parts are still accepted by the checks.
TEST_F(ShellTest, RecoveryRefusesASplitOfMorePartsThanItsDataHolds)
{
    onCommand(IDM_RECOVERY);
    // A sparse 32,768-byte file split into 32,768 parts gives one byte per part. That passes the
    // other limits, so the refusal can only come from recovery.
    chooseFile(makeSparseFile("chosen.bin", 32768));
    showSplitPanelWith("32768", true);
    clearFakeLog();

    onCommand(IDC_START_SPLIT);

    EXPECT_EQ(fakeLog(), (Log{"isRadioChecked 112", "readControlText 114", errorBoxLine(tooManyPartsForRecoveryText)}));
    EXPECT_TRUE(fakeThreadStarts().empty());
    EXPECT_FALSE(std::filesystem::exists(directory / "chosen_part1.qv"));
    // Turns recovery back off, so the toggle ends where the test started.
    onCommand(IDM_RECOVERY);
}

INSTANTIATE_TEST_SUITE_P(
    Split, AcceptedSplitTest,
    ::testing::Values(AcceptedSplit{"ThreePartsOfTen", true, "3", 10, {4, 4, 2}},
                      AcceptedSplit{"FourPartsOfTen", true, "4", 10, {3, 3, 3, 1}},
                      AcceptedSplit{"SixAskedFiveMade", true, "6", 10, {2, 2, 2, 2, 2}},
                      AcceptedSplit{"LeadingZeros", true, "007", 10, {2, 2, 2, 2, 2}},
                      AcceptedSplit{"AsManyPartsAsBytes", true, "10", 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                      AcceptedSplit{"TwoBytesInTwo", true, "2", 2, {1, 1}},
                      AcceptedSplit{"OneKilobyteOfOneKilobyte", false, "1", 1024, {1024}},
                      AcceptedSplit{"KilobytePartsWithARest", false, "1", 2500, {1024, 1024, 452}}),
    [](const ::testing::TestParamInfo<AcceptedSplit>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ChoiceAndTextAreReadWhenTheButtonIsPressed)
{
    chooseFile(makeFile("data.bin", 10));
    showSplitPanelWith("2", false);  // 2 KB parts would be refused for 10 bytes
    // The choice and the value change after the panel was shown. The split must use these new
    // ones.
    onCommand(IDC_BY_COUNT);
    typeInto(IDC_VALUE, "5");

    onCommand(IDC_START_SPLIT);
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();

    EXPECT_EQ(statusTextNow(), successText);
    // 10 bytes in 5 parts gives 2 bytes each, and data_part5.qv exists only when the count choice
    // was read.
    EXPECT_EQ(std::filesystem::file_size(directory / "data_part5.qv"), 2u);
}

}  // namespace
