/*
 * Drives split and merge jobs through the main window and checks the files they write, the status
 * texts and the refusals shown while a job runs. HeldJobTest keeps a job busy with a JobGate on a
 * file the job touches, so tests can act while jobState.idle is false and release it when ready.
 * The cases cover splitting by count and by size, merging intact and changed parts, the busy box
 * for every job command, status updates arriving while a box is open, and the question asked on
 * closing.
 */
#include "tests/qt/window_driver.h"

#include "common/job_state.h"
#include "engine/part_set.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

namespace {

// byCount picks the radio, value is typed into the box, and partSizes are the expected part
// lengths in order. For example, 10 bytes in 3 parts gives 4, 4 and 2, and 2500 bytes in 1 KiB
// parts gives 1024, 1024 and 452.
struct SplitCase {
    const char* name;
    bool byCount;
    const char* value;
    std::size_t fileSize;
    std::vector<std::size_t> partSizes;
};

}  // namespace

class SplitThroughWindowTest : public WindowTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitThroughWindowTest, WritesThePartsAndReportsSuccess)
{
    const SplitCase& split = GetParam();
    const std::string input = dir.path("input.bin");
    const std::string original = patternBytes(split.fileSize);
    writeFile(input, original);
    // Chooses the file, opens Split and sets the radio and the value.
    prepareSplit(input, split.byCount, QString::fromLatin1(split.value));

    // Starting must show no box, and the status reads splitting before the job ends.
    EXPECT_TRUE(clickAnswering(IDC_START_SPLIT).empty());
    EXPECT_EQ(statusText(), splittingText);
    ASSERT_TRUE(waitForStatus(successText)) << statusText().toStdString();

    std::size_t offset = 0;
    for (std::size_t part = 0; part < split.partSizes.size(); ++part) {
        // Parts are numbered from 1. Each must hold the next run of the original's bytes, with the
        // offset advancing by the part's length.
        const std::string name = partName(dir.path("input"), static_cast<int32_t>(part + 1));
        EXPECT_EQ(readFile(name), original.substr(offset, split.partSizes[part])) << name;
        offset += split.partSizes[part];
    }
    // No part past the expected count may be written, and the info file must exist.
    EXPECT_FALSE(fileExists(partName(dir.path("input"), static_cast<int32_t>(split.partSizes.size() + 1))));
    EXPECT_TRUE(fileExists(infoName(dir.path("input"))));

    // The panel stays as it was; the next split needs a new File > Open.
    EXPECT_EQ(valueText(), QString::fromLatin1(split.value));
    // The radio stays as it was, but the chosen file is cleared, so starting again brings the
    // no-file box.
    EXPECT_EQ(isChecked(IDC_BY_COUNT), split.byCount);
    const std::vector<SeenBox> again = clickAnswering(IDC_START_SPLIT);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, noFileText);
}

INSTANTIATE_TEST_SUITE_P(ByCountAndBySize, SplitThroughWindowTest,
                         ::testing::Values(SplitCase{"ThreeParts", true, "3", 10, {4, 4, 2}},
                                           SplitCase{"OneKilobyteParts", false, "1", 2500, {1024, 1024, 452}}),
                         [](const auto& info) { return std::string(info.param.name); });

using MergeThroughWindowTest = WindowTest;

TEST_F(MergeThroughWindowTest, RestoresTheOriginalBytes)
{
    const std::string input = dir.path("input.bin");
    const std::string original = patternBytes(5000);
    writeFile(input, original);
    // Splits 5000 bytes into 4 parts, then chooses part 2, showing that any part can stand for the
    // set.
    prepareSplit(input, true, QStringLiteral("4"));
    click(IDC_START_SPLIT);
    ASSERT_TRUE(waitForStatus(successText));

    chooseFile(partName(dir.path("input"), 2));
    trigger("&Actions", "&Merge");
    EXPECT_TRUE(clickAnswering(IDC_START_MERGE).empty());
    EXPECT_EQ(statusText(), mergingText);
    ASSERT_TRUE(waitForStatus(successText)) << statusText().toStdString();
    // The output is named after the set with _merged, and a checksum list is written beside it.
    EXPECT_EQ(readFile(dir.path("input_merged.bin")), original);
    EXPECT_TRUE(fileExists(checksumListName(dir.path("input"))));
}

TEST_F(MergeThroughWindowTest, ShowsThatAChangedPartMakesNoOriginal)
{
    const std::string input = dir.path("input.bin");
    writeFile(input, patternBytes(5000));
    prepareSplit(input, true, QStringLiteral("4"));
    click(IDC_START_SPLIT);
    ASSERT_TRUE(waitForStatus(successText));
    std::string part = readFile(partName(dir.path("input"), 3));
    // Flips one bit of byte 100 in part 3, leaving its length unchanged.
    part[100] = static_cast<char>(part[100] ^ 0x10);
    writeFile(partName(dir.path("input"), 3), part);

    chooseFile(partName(dir.path("input"), 1));
    trigger("&Actions", "&Merge");
    EXPECT_TRUE(clickAnswering(IDC_START_MERGE).empty());
    // The status names the changed part, yet the merged file is still written.
    ASSERT_TRUE(
        waitForStatus(QString::fromUtf8(partChangedText) + QStringLiteral("\nMissing or damaged: input_part3.qv")))
        << statusText().toStdString();
    EXPECT_TRUE(fileExists(dir.path("input_merged.bin")));
}

// A job that stays busy until the test lets it end.
class HeldJobTest : public WindowTest {
protected:
    void startHeldSplit()
    {
        // The gate is on part 1's path, so the split blocks before finishing. The status must read
        // splitting right after the click.
        const std::string input = dir.path("held.bin");
        writeFile(input, patternBytes(4096));
        gate = std::make_unique<JobGate>(partName(dir.path("held"), 1));
        prepareSplit(input, true, QStringLiteral("2"));
        click(IDC_START_SPLIT);
        ASSERT_EQ(statusText(), splittingText);
    }

    void startHeldMerge()
    {
        const std::string original = patternBytes(3000);
        // Two parts are written directly. The gate holds the info file with the bytes it is given,
        // so the merge blocks while reading it.
        writeFile(partName(dir.path("held"), 1), original.substr(0, 2000));
        writeFile(partName(dir.path("held"), 2), original.substr(2000));
        gate = std::make_unique<JobGate>(infoName(dir.path("held")), flipHighBits(plainInfoRecord({2, ".bin", 3000})));
        chooseFile(partName(dir.path("held"), 2));
        trigger("&Actions", "&Merge");
        click(IDC_START_MERGE);
        ASSERT_EQ(statusText(), mergingText);
    }

    // A job still held is let through before the window waits for it to end.
    void TearDown() override
    {
        // Releases only if a gate was made and the job has not ended.
        if (gate && !jobState.idle.load())
            gate->release();
        WindowTest::TearDown();
    }

    void letTheJobEnd()
    {
        // Once released, the job must finish with the success text.
        gate->release();
        EXPECT_TRUE(waitForStatus(successText)) << statusText().toStdString();
    }

    std::unique_ptr<JobGate> gate;
};

struct BusyCase {
    const char* name;
    bool merge;
};

class BusyGuardTest : public HeldJobTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyGuardTest, RefusesEveryJobCommandWhileAJobRuns)
{
    // Starts the held job for the case and asserts it is still running.
    const bool merge = GetParam().merge;
    if (merge)
        startHeldMerge();
    else
        startHeldSplit();
    ASSERT_FALSE(jobState.idle.load());

    struct Refused {
        // Each command must give exactly one warning box with the busy text and the error caption.
        const char* popup;  // nullptr: the panel's start button
        const char* item;
    };
    for (const Refused& command : {Refused{"&File", "&Open"}, Refused{"&Actions", "&Split"},
                                   Refused{"&Actions", "&Merge"}, Refused{nullptr, "start button"}}) {
        SCOPED_TRACE(command.item);
        const std::vector<SeenBox> boxes = command.popup == nullptr
                                               ? clickAnswering(merge ? IDC_START_MERGE : IDC_START_SPLIT)
                                               : triggerAnswering(command.popup, command.item);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, busyText);
        EXPECT_EQ(boxes[0].caption, errorCaption);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    }
    const std::string dropped = dir.path("dropped.bin");
    writeFile(dropped, patternBytes(10));
    // The drop's box opens inside event handling, so it is captured around the drop. The helper
    // waits until no modal box remains and then flushes pending events.
    const std::vector<SeenBox> dropBoxes = answeringBoxes([&] {
        ASSERT_TRUE(dropFiles({dropped}));
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        QCoreApplication::processEvents();
    });
    ASSERT_EQ(dropBoxes.size(), 1u) << "a dropped file";
    EXPECT_EQ(dropBoxes[0].text, busyText);
    // A drop refused while busy changes neither the status nor the panel.
    EXPECT_EQ(statusText(), merge ? mergingText : splittingText) << "a file dropped during the job";
    EXPECT_NE(control(merge ? IDC_START_MERGE : IDC_START_SPLIT), nullptr) << "the panel stays";
    // Only the split panel has radios. A click on them during the job shows no box and moves no
    // mark.
    if (!merge) {
        EXPECT_TRUE(clickAnswering(IDC_BY_SIZE).empty());
        EXPECT_TRUE(isChecked(IDC_BY_COUNT)) << "a radio click during a job is ignored";
        EXPECT_FALSE(isChecked(IDC_BY_SIZE));
    }
    // About is not a job command, so it still opens and leaves the status alone.
    const std::vector<SeenBox> about = triggerAnswering("&Help", "&About");
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].caption, aboutCaption);
    EXPECT_EQ(statusText(), merge ? mergingText : splittingText);

    letTheJobEnd();
    if (merge) {
        // Once released, the held merge writes the whole 3000-byte original.
        EXPECT_EQ(readFile(dir.path("held_merged.bin")), patternBytes(3000));
    }
}

INSTANTIATE_TEST_SUITE_P(SplitAndMerge, BusyGuardTest,
                         ::testing::Values(BusyCase{"Split", false}, BusyCase{"Merge", true}),
                         [](const auto& info) { return std::string(info.param.name); });

using OutcomeTest = HeldJobTest;

// The status reporter's text is carried out by the window thread inside the box's own
// event loop, while the box is still open.
TEST_F(OutcomeTest, ReplacesTheWaitingTextWhileABoxIsOpen)
{
    startHeldSplit();
    // On its first call the callback releases the gate. After that it reports whether the status
    // already reads success, and the last check confirms the text changed before the box closed.
    bool released = false;
    BoxAnswerer answerer(QMessageBox::Ok, [&] {
        if (!released) {
            gate->release();
            released = true;
        }
        return statusText() == successText;
    });
    trigger("&Help", "&About");
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].caption, aboutCaption);
    EXPECT_EQ(statusText(), successText);
}

// answer is given to any question box. windowEnds says whether the window should end and the loop
// return 0.
struct CloseCase {
    const char* name;
    bool jobRuns;
    bool byExitMenu;  // otherwise by the close box
    QMessageBox::StandardButton answer;
    bool windowEnds;
};

class CloseQuestionTest : public HeldJobTest, public ::testing::WithParamInterface<CloseCase> {};

// Run in the program's own event loop: ending it is what ends the program.
TEST_P(CloseQuestionTest, ClosesAtOnceWhenIdleAndAsksDuringAJob)
{
    const CloseCase& close = GetParam();
    if (close.jobRuns)
        startHeldSplit();

    // Exit codes: 0 when the window ends, 1 when the timer sees the question answered with no box
    // left, and 2 when the guard fires after 60 seconds.
    constexpr int windowKept = 1;
    constexpr int hung = 2;
    BoxAnswerer answerer(close.answer);
    // Once the question has been answered No, nothing else will end the loop.
    QTimer afterAnswer;
    QObject::connect(&afterAnswer, &QTimer::timeout, [&] {
        if (answerer.answered() > 0 && QApplication::activeModalWidget() == nullptr)
            QCoreApplication::exit(windowKept);
    });
    // Polls every 5 ms, since after a No nothing else would end the loop.
    afterAnswer.start(5);
    QTimer hangGuard;
    hangGuard.setSingleShot(true);
    QObject::connect(&hangGuard, &QTimer::timeout, [] { QCoreApplication::exit(hung); });
    hangGuard.start(60000);
    // The close is queued so it happens inside the loop that exec starts next.
    QTimer::singleShot(0, window, [&] {
        if (close.byExitMenu)
            trigger("&File", "E&xit");
        else
            window->close();
    });
    const int exitCode = QApplication::exec();

    EXPECT_NE(exitCode, hung);
    EXPECT_EQ(exitCode, close.windowEnds ? 0 : windowKept);
    EXPECT_EQ(window->isVisible(), !close.windowEnds);
    if (close.jobRuns) {
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].text, closeQuestionText);
        EXPECT_EQ(answerer.seen()[0].caption, errorCaption);
        EXPECT_EQ(answerer.seen()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.seen()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // Closing with Yes ends the window but leaves the held job running and the status
        // unchanged.
        EXPECT_FALSE(jobState.idle.load()) << "closing leaves the job as it is";
        EXPECT_EQ(statusText(), splittingText);
    } else {
        // When idle, the window closes with no question at all.
        EXPECT_TRUE(answerer.seen().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(IdleAndBusy, CloseQuestionTest,
                         ::testing::Values(CloseCase{"IdleByExitMenu", false, true, QMessageBox::Ok, true},
                                           CloseCase{"IdleByCloseBox", false, false, QMessageBox::Ok, true},
                                           CloseCase{"BusyAnsweredNo", true, true, QMessageBox::No, false},
                                           CloseCase{"BusyAnsweredYes", true, false, QMessageBox::Yes, true}),
                         [](const auto& info) { return std::string(info.param.name); });
