#include "tests/shell/shell_test_support.h"

#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "common/records.h"
#include "common/status_codes.h"
#include "engine/workers.h"
#include "shell/shell.h"
#include "support/test_files.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

const std::string noFileBox = errorBoxLine(noFileText);

// Splits `input` into parts of `partSize` bytes with the real worker, on this thread.
void splitDirectly(const std::filesystem::path& input, uint32_t partSize)
{
    splitWorker(makeSplitRequest(partSize, input.string().c_str()));
    ASSERT_TRUE(jobState.idle.load());
    ASSERT_EQ(jobState.statusCode.load(), StatusOk);
}

// The latest start of `procedure`.
FakeThreadStart lastStartOf(const std::string& procedure)
{
    const std::vector<FakeThreadStart> starts = fakeThreadStarts();
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        if (start->procedure == procedure)
            return *start;
    }
    ADD_FAILURE() << procedure << " was not started";
    return {};
}

// Which job the window starts, from a freshly chosen file.
enum class Job { Split, Merge };

class JobTest : public ShellTest, public ::testing::WithParamInterface<Job> {
protected:
    // Makes the job's input: `data.bin` for a split, part 1 of the set made from it for
    // a merge.
    std::filesystem::path makeInput(Job job)
    {
        const auto data = makeFile("data.bin", 1000);
        if (job == Job::Split)
            return data;
        splitDirectly(data, 300);
        return directory / "data_part1.qv";
    }
    // Chooses `input` and shows the job's panel, ready to start.
    void choose(Job job, const std::filesystem::path& input)
    {
        chooseFile(input);
        if (job == Job::Split) {
            showSplitPanelWith("4", true);
            return;
        }
        onCommand(IDM_MERGE);
        clearFakeLog();
    }
    void prepare(Job job) { choose(job, makeInput(job)); }
    static int startCommand(Job job) { return job == Job::Split ? IDC_START_SPLIT : IDC_START_MERGE; }
    static const char* workerName(Job job) { return job == Job::Split ? "splitWorker" : "mergeWorker"; }
};

// The worker is slow to begin, as on a loaded machine. The reporter must still be started
// only after the worker has marked the job busy, or it would report the previous job's
// outcome at its first look.
TEST_P(JobTest, ReporterNeverSeesThePreviousJobsIdle)
{
    const auto input = makeInput(GetParam());
    chooseFile(makeFile("notes.txt", 10));
    onCommand(IDM_MERGE);
    onCommand(IDC_START_MERGE);
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    ASSERT_EQ(statusTextNow(), notMergeableText);

    choose(GetParam(), input);
    fakeScript().workerStartDelayMilliseconds = 300;
    const uint32_t startedBefore = jobState.jobsStarted.load();

    onCommand(startCommand(GetParam()));

    // The worker's busy mark came before the reporter's start and before the command
    // returned, so no command can pass the busy guard in between.
    EXPECT_GT(jobState.jobsStarted.load(), startedBefore);
    EXPECT_EQ(lastStartOf(workerName(GetParam())).jobsStartedAtCall, startedBefore);
    EXPECT_GT(lastStartOf("statusReporter").jobsStartedAtCall, startedBefore);
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    EXPECT_EQ(statusTextNow(), successText);
}

TEST_P(JobTest, StartAgainAfterTheJobNeedsANewFile)
{
    prepare(GetParam());
    onCommand(startCommand(GetParam()));
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    clearFakeLog();

    onCommand(startCommand(GetParam()));

    EXPECT_EQ(fakeLog(), Log{noFileBox});
    EXPECT_EQ(statusTextNow(), successText);
}

TEST_P(JobTest, WorkerThatCannotStartLeavesTheFileChosen)
{
    prepare(GetParam());
    const std::string chosen = jobState.selectedPath;
    const std::string statusBefore = statusTextNow();
    fakeScript().threadStartsThatFail = 1;

    onCommand(startCommand(GetParam()));

    const Log log = fakeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], std::string("startThread ") + workerName(GetParam()));
    EXPECT_EQ(log.back(), errorBoxLine(notStartedText));
    EXPECT_EQ(std::string(jobState.selectedPath), chosen);
    EXPECT_EQ(statusTextNow(), statusBefore);
    EXPECT_EQ(fakeThreadStarts().size(), 1u);
    EXPECT_TRUE(jobState.idle.load());
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobTest, ::testing::Values(Job::Split, Job::Merge),
                         [](const ::testing::TestParamInfo<Job>& info) {
                             return std::string(info.param == Job::Split ? "Split" : "Merge");
                         });

// Start Merging on a chosen file: the real merge worker, its outcome in the status text.
struct MergeCase {
    const char* name;
    // Makes the files and returns the one to choose.
    std::filesystem::path (*prepare)(const std::filesystem::path& directory);
    const char* outcome;
    bool mergedAsOriginal;
};

std::filesystem::path dataFile(const std::filesystem::path& directory)
{
    const auto path = directory / "data.bin";
    std::ofstream file(path, std::ios::out | std::ios::binary);
    for (int index = 0; index < 2500; ++index)
        file.put(static_cast<char>(index * 7));
    return path;
}

std::filesystem::path splitSet(const std::filesystem::path& directory)
{
    splitWorker(makeSplitRequest(1000, dataFile(directory).string().c_str()));
    return directory;
}

// A split set with one byte of part `part` changed.
std::filesystem::path flippedByteIn(const std::filesystem::path& directory, int part)
{
    const auto name = splitSet(directory) / ("data_part" + std::to_string(part) + ".qv");
    std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(17);
    file.put('\x5A');
    return directory / "data_part0.qvo";
}

// A split set whose first two parts, of one size, have changed places.
std::filesystem::path swappedParts(const std::filesystem::path& directory)
{
    splitSet(directory);
    std::filesystem::rename(directory / "data_part1.qv", directory / "swap");
    std::filesystem::rename(directory / "data_part2.qv", directory / "data_part1.qv");
    std::filesystem::rename(directory / "swap", directory / "data_part2.qv");
    return directory / "data_part3.qv";
}

// A split set whose list lacks its first line.
std::filesystem::path listWithoutFirstLine(const std::filesystem::path& directory)
{
    splitSet(directory);
    std::ifstream in(directory / "data_parts.sha256", std::ios::binary);
    std::string line;
    std::string rest;
    std::getline(in, line);
    for (; std::getline(in, line);)
        rest += line + "\n";
    in.close();
    std::ofstream(directory / "data_parts.sha256", std::ios::binary) << rest;
    return directory / "data_part1.qv";
}

// A split set whose part 1 took the first byte of part 2: the total size is unchanged.
std::filesystem::path movedByte(const std::filesystem::path& directory)
{
    splitSet(directory);
    const std::string second = fileBytes(directory / "data_part2.qv");
    std::ofstream(directory / "data_part1.qv", std::ios::binary | std::ios::app) << second.substr(0, 1);
    std::ofstream(directory / "data_part2.qv", std::ios::binary | std::ios::trunc) << second.substr(1);
    return directory / "data_part1.qv";
}

// A split set whose list gained `line` at its end.
std::filesystem::path listWithLine(const std::filesystem::path& directory, const std::string& line)
{
    splitSet(directory);
    std::ofstream(directory / "data_parts.sha256", std::ios::binary | std::ios::app) << line << "\n";
    return directory / "data_part1.qv";
}

// A split set with a directory at its list's name: a list that cannot be read.
std::filesystem::path listUnreadable(const std::filesystem::path& directory)
{
    splitSet(directory);
    std::filesystem::remove(directory / "data_parts.sha256");
    std::filesystem::create_directory(directory / "data_parts.sha256");
    return directory / "data_part1.qv";
}

// A split set whose list holds lines of another set alone.
std::filesystem::path listOfAnotherSet(const std::filesystem::path& directory)
{
    splitSet(directory);
    std::ofstream(directory / "data_parts.sha256", std::ios::binary | std::ios::trunc)
        << std::string(64, 'a') << "  other_part1.qv\n";
    return directory / "data_part1.qv";
}

// A split set whose files were renamed to "my data": its list still names the old names.
std::filesystem::path renamedSet(const std::filesystem::path& directory)
{
    splitSet(directory);
    for (const char* suffix : {"_part1.qv", "_part2.qv", "_part3.qv", "_part0.qvo", "_parts.sha256"})
        std::filesystem::rename(directory / (std::string("data") + suffix),
                                directory / (std::string("my data") + suffix));
    return directory / "my data_part2.qv";
}

// Under the outcome, the status text names the list and what it could not vouch for.
const std::string listWithoutLineText =
    std::string(partChangedText) + "\ndata_parts.sha256: holds no line for data_part1.qv";
// The system's reason for refusing to open a directory as a file: "Is a directory" on
// Linux, "Permission denied" on Windows.
std::string reasonForOpeningADirectory()
{
    const TempDir dir;
    const SystemFile file = openForReading(dir.root().string());
    return failureText(file.problem.failure, file.problem.error);
}

const std::string listUnreadableText =
    std::string(partMissingText) + "\ndata_parts.sha256: " + reasonForOpeningADirectory();
const std::string listOfAnotherSetText =
    std::string(partChangedText) + "\ndata_parts.sha256: holds no line for any file of the set";
// A name as a file manager shows it, never quoted as on a terminal.
const std::string renamedSetText =
    std::string(partChangedText) + "\nmy data_parts.sha256: holds no line for any file of the set";

// Under a failure's outcome, the files missing or damaged; under a success, the rebuilt ones.
std::string withLine(const char* outcome, const std::string& line)
{
    return outcome + ("\n" + line);
}
const std::string part2MissingText = withLine(partMissingText, "Missing or damaged: data_part2.qv");
const std::string orphanInfoMissingText = withLine(infoMissingText, "Missing or damaged: orphan_part0.qvo");
const std::string part1ChangedText = withLine(partChangedText, "Missing or damaged: data_part1.qv");
const std::string part2ChangedText = withLine(partChangedText, "Missing or damaged: data_part2.qv");
const std::string part3ChangedText = withLine(partChangedText, "Missing or damaged: data_part3.qv");
const std::string twoPartsChangedText = withLine(partChangedText, "Missing or damaged: data_part1.qv, data_part2.qv");
const std::string threePartsChangedText =
    withLine(partChangedText, "Missing or damaged: data_part1.qv, data_part2.qv, data_part3.qv");
const std::string part2RebuiltText = withLine(successText, "Rebuilt from the recovery data: data_part2.qv");
const std::string twoRebuiltText =
    withLine(successText, "Rebuilt from the recovery data: data_part0.qvo, data_part2.qv");
const std::string infoRebuiltText = withLine(successText, "Rebuilt from the recovery data: data_part0.qvo");
const std::string twoDamagedWithRecoveryText =
    withLine(partMissingText, "Missing or damaged: data_part1.qv, data_part2.qv");

// A set split with `slices` recovery slices, with `damaged` files removed.
std::filesystem::path recoverySetWithout(const std::filesystem::path& directory, std::vector<const char*> damaged,
                                         int32_t slices = 1)
{
    splitWorker(makeSplitRequest(1000, dataFile(directory).string().c_str(), -1, "", slices));
    for (const char* name : damaged)
        std::filesystem::remove(directory / name);
    return directory / "data_part3.qv";
}

std::filesystem::path emptyFile(const std::filesystem::path& path)
{
    std::ofstream file(path, std::ios::out | std::ios::binary);
    return path;
}

const MergeCase mergeCases[] = {
    {"FromFirstPart", [](const std::filesystem::path& d) { return splitSet(d) / "data_part1.qv"; }, successText, true},
    {"FromLastPart", [](const std::filesystem::path& d) { return splitSet(d) / "data_part3.qv"; }, successText, true},
    {"FromInfoFile", [](const std::filesystem::path& d) { return splitSet(d) / "data_part0.qvo"; }, successText, true},
    {"PartMissing",
     [](const std::filesystem::path& d) {
         std::filesystem::remove(splitSet(d) / "data_part2.qv");
         return d / "data_part1.qv";
     },
     part2MissingText.c_str(), false},
    {"InfoMissing", [](const std::filesystem::path& d) { return emptyFile(d / "orphan_part1.qv"); },
     orphanInfoMissingText.c_str(), false},
    {"NotAPartFile", [](const std::filesystem::path& d) { return emptyFile(d / "notes.txt"); }, notMergeableText,
     false},
    {"NameWithoutUnderscore", [](const std::filesystem::path& d) { return emptyFile(d / "nounderscore.qv"); },
     badPartNameText, false},
    {"FlippedByteInFirstPart", [](const std::filesystem::path& d) { return flippedByteIn(d, 1); },
     part1ChangedText.c_str(), false},
    {"FlippedByteInLastPart", [](const std::filesystem::path& d) { return flippedByteIn(d, 3); },
     part3ChangedText.c_str(), false},
    {"PartsSwapped", swappedParts, twoPartsChangedText.c_str(), false},
    {"ListWithoutALine", listWithoutFirstLine, listWithoutLineText.c_str(), false},
    {"ListUnreadable", listUnreadable, listUnreadableText.c_str(), false},
    {"ListOfAnotherSet", listOfAnotherSet, listOfAnotherSetText.c_str(), false},
    {"ListOfARenamedSet", renamedSet, renamedSetText.c_str(), false},
    {"OneByteMoved", movedByte, threePartsChangedText.c_str(), false},
    {"TwoLinesForAPart",
     [](const std::filesystem::path& d) { return listWithLine(d, std::string(64, 'a') + "  data_part2.qv"); },
     part2ChangedText.c_str(), false},
    {"PartRebuiltFromRecovery", [](const std::filesystem::path& d) { return recoverySetWithout(d, {"data_part2.qv"}); },
     part2RebuiltText.c_str(), true},
    {"InfoRebuiltFromRecovery",
     [](const std::filesystem::path& d) { return recoverySetWithout(d, {"data_part0.qvo"}); }, infoRebuiltText.c_str(),
     true},
    {"TwoRebuiltFromTwoSlices",
     [](const std::filesystem::path& d) {
         return recoverySetWithout(d, {"data_part0.qvo", "data_part2.qv"}, 2);
     },
     twoRebuiltText.c_str(), true},
    {"TwoLostBeyondRecovery",
     [](const std::filesystem::path& d) {
         return recoverySetWithout(d, {"data_part1.qv", "data_part2.qv"});
     },
     twoDamagedWithRecoveryText.c_str(), false},
    {"ListRemoved",
     [](const std::filesystem::path& d) {
         std::filesystem::remove(splitSet(d) / "data_parts.sha256");
         return d / "data_part2.qv";
     },
     successText, true},
};

class MergeTest : public ShellTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, LaunchesTheWorkerAndShowsItsOutcomeAfterTheWaitingText)
{
    chooseFile(GetParam().prepare(directory));
    onCommand(IDM_MERGE);
    clearFakeLog();

    onCommand(IDC_START_MERGE);

    EXPECT_EQ(fakeLog(), (Log{"startThread mergeWorker", "sleepMilliseconds 100", "startThread statusReporter",
                              std::string("setControlText 111 ") + mergingText}));
    EXPECT_EQ(jobState.selectedPath[0], '\0');
    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    joinFakeThreads();
    EXPECT_EQ(fakeLog().back(), std::string("sent setControlText 111 ") + GetParam().outcome);
    EXPECT_EQ(statusTextNow(), GetParam().outcome);
    EXPECT_NE(liveControl(IDC_START_MERGE), nullptr);
    if (GetParam().mergedAsOriginal) {
        EXPECT_EQ(fileBytes(directory / "data_merged.bin"), fileBytes(directory / "data.bin"));
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, MergeTest, ::testing::ValuesIn(mergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// The reporter on its own: each code's message, or nothing for a code without one.
struct Outcome {
    int32_t code;
    const char* message;  // nullptr: nothing is shown
};

class ReporterTest : public ShellTest, public ::testing::WithParamInterface<Outcome> {
protected:
    void startReporter() { ASSERT_TRUE(startThread(statusReporter, new ReporterTarget{mainWindow, statusText})); }
};

TEST_P(ReporterTest, ReportsAnEndedJobAtItsFirstLook)
{
    const std::string statusBefore = statusTextNow();
    jobState.statusCode.store(GetParam().code);

    startReporter();

    if (GetParam().message != nullptr) {
        ASSERT_TRUE(waitForSentTextAndTakeMessages());
        EXPECT_EQ(statusTextNow(), GetParam().message);
    }
    joinFakeThreads();
    EXPECT_EQ(takeMessages(), 0);
    if (GetParam().message == nullptr) {
        EXPECT_EQ(statusTextNow(), statusBefore);
    }
    EXPECT_EQ(sleepsOffWindowThread(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ReporterTest,
    ::testing::Values(Outcome{200, successText}, Outcome{201, inputMissingText}, Outcome{202, partNotCreatedText},
                      Outcome{203, infoNotCreatedText}, Outcome{204, infoMissingText}, Outcome{205, notMergeableText},
                      Outcome{206, badPartNameText}, Outcome{207, partMissingText}, Outcome{208, infoInvalidText},
                      Outcome{209, noSpaceText}, Outcome{210, mergedNotWrittenText}, Outcome{211, sizeMismatchText},
                      Outcome{212, inputChangedText}, Outcome{213, partChangedText}, Outcome{0, nullptr},
                      Outcome{199, nullptr}, Outcome{214, nullptr}, Outcome{-1, nullptr}),
    [](const ::testing::TestParamInfo<Outcome>& info) {
        return info.param.code < 0 ? std::string("Minus1") : std::to_string(info.param.code);
    });

TEST_F(ShellTest, ReporterWaitsForTheJobAndReadsTheFinalCode)
{
    jobState.statusCode.store(StatusOk);
    jobState.idle.store(false);
    ASSERT_TRUE(startThread(statusReporter, new ReporterTarget{mainWindow, statusText}));

    ASSERT_TRUE(waitForSleepsOffWindowThread(2));
    EXPECT_EQ(takeMessages(), 0);
    jobState.statusCode.store(209, std::memory_order_release);
    jobState.idle.store(true, std::memory_order_release);

    ASSERT_TRUE(waitForSentTextAndTakeMessages());
    EXPECT_EQ(statusTextNow(), noSpaceText);
}

}  // namespace
