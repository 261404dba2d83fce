/*
 * Checks every reason a split is refused before any job starts. Each case makes a file of the
 * given size, chooses it, and sets the radio and value through prepareSplit. It then presses Start
 * twice. The refusal shows either as a warning box with an OK button or as the status text. In
 * both cases the job state stays idle and no part file is written.
 */
#include "tests/qt/window_driver.h"

#include "common/job_state.h"

#include <filesystem>

namespace {

enum class Shown { Box, Status };

// byCount selects the count radio; otherwise the size radio is clicked. message is the text
// expected in the box or in the status label.
struct Refusal {
    const char* name;
    bool byCount;
    const char* value;
    std::uintmax_t fileSize;
    bool fileVanishes;  // deleted after it was chosen
    Shown shown;
    const char* message;
};

// The Over300MB size is one byte above 300 × 1024 × 1024 = 314572800.
const Refusal refusals[] = {
    {"ElevenCharacters", true, "12345678901", 100, false, Shown::Box, tooManyCharactersText},
    {"EmptyValue", true, "", 100, false, Shown::Box, emptyValueText},
    {"NotDigits", false, "1.5", 100, false, Shown::Box, notDigitsText},
    {"Zeros", false, "0000", 100, false, Shown::Box, zeroValueText},
    {"FileVanished", true, "2", 100, true, Shown::Box, inputNotOpenedText},
    {"Over300MB", true, "2", 314572801, false, Shown::Status, over300MbText},
    {"OneByte", true, "1", 1, false, Shown::Status, tooSmallText},
    {"MorePartsThanBytes", true, "11", 10, false, Shown::Status, tooManyPartsText},
    {"PartOverFileSize", false, "1", 1023, false, Shown::Status, partTooLargeText},
};

}  // namespace

class SplitRefusalTest : public WindowTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SplitRefusalTest, RefusesAndKeepsTheChosenFile)
{
    const Refusal& refusal = GetParam();
    const std::string input = dir.path("input.bin");
    writeFile(input, "");
    std::filesystem::resize_file(input, refusal.fileSize);  // sparse: no space is used
    prepareSplit(input, refusal.byCount, QString::fromLatin1(refusal.value));
    if (refusal.fileVanishes)
        std::filesystem::remove(input);
    // A refusal shown in a box must leave the status text exactly as it was before the first
    // press.
    const QString statusBefore = statusText();

    // The second press proves the chosen file was kept: it is refused the same way.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const std::vector<SeenBox> boxes = clickAnswering(IDC_START_SPLIT);
        if (refusal.shown == Shown::Box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QString::fromLatin1(refusal.message));
            EXPECT_EQ(boxes[0].caption, errorCaption);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
            EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
            EXPECT_EQ(statusText(), statusBefore);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(statusText(), QString::fromLatin1(refusal.message));
        }
    }
    // After both presses no job ran: the job state is idle and neither output name was written
    // beside the input.
    EXPECT_TRUE(jobState.idle.load());
    EXPECT_FALSE(fileExists(dir.path("input_part1.qv")));
    EXPECT_FALSE(fileExists(dir.path("input_part0.qvo")));
}

INSTANTIATE_TEST_SUITE_P(EveryCheck, SplitRefusalTest, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

using FileGuardTest = WindowTest;

TEST_F(FileGuardTest, PanelsNeedAChosenFile)
{
    // Without a chosen file, both Actions items refuse with the same warning box and build no
    // panel.
    for (const char* item : {"&Split", "&Merge"}) {
        const std::vector<SeenBox> boxes = triggerAnswering("&Actions", item);
        ASSERT_EQ(boxes.size(), 1u) << item;
        EXPECT_EQ(boxes[0].text, noFileText);
        EXPECT_EQ(boxes[0].caption, errorCaption);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(control(IDC_START_SPLIT), nullptr);
        EXPECT_EQ(control(IDC_START_MERGE), nullptr);
    }
}
