// The rules for the files a job touches, with the real links, FIFOs and directories of a
// POSIX file system: nothing is written through a link, a special file is never opened in a
// way that blocks, and a name taken by anything else is never written.

#include "common/job_state.h"
#include "engine/part_set.h"
#include "worker_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// What a test can put at a name of the set before a split.
enum class TakenBy { LinkToInput, HardLinkToInput, LinkElsewhere, DanglingLink, HardLinkElsewhere };

class FileRulesTest : public WorkerTest {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        writeFile(input, "0123456789");
    }
    void makeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

    // Puts `kind` at a name of the set before a split; `elsewhere` then holds "keep me".
    void takeName(const std::string& name, TakenBy kind)
    {
        writeFile(elsewhere, "keep me");
        switch (kind) {
        case TakenBy::LinkToInput:
            fs::create_symlink(input, name);
            break;
        case TakenBy::HardLinkToInput:
            fs::create_hard_link(input, name);
            break;
        case TakenBy::LinkElsewhere:
            fs::create_symlink(elsewhere, name);
            break;
        case TakenBy::DanglingLink:
            fs::create_symlink(dir.path("nowhere.bin"), name);
            break;
        case TakenBy::HardLinkElsewhere:
            fs::create_hard_link(elsewhere, name);
            break;
        }
    }

    std::string input = dir.path("report.txt");
    std::string base = dir.path("report");
    std::string merged = dir.path("report_merged.txt");
    std::string elsewhere = dir.path("elsewhere.bin");
};

// Part names that lead somewhere else: the split writes none of them, counts the part as
// not created, and leaves the input and every other file whole.
struct TakenNameCase {
    const char* why;
    TakenBy kind;
    int32_t reason;
};

class TakenNameTest : public FileRulesTest, public ::testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenNameTest, IsNeitherWrittenNorEmptied)
{
    const TakenNameCase& taken = GetParam();
    const std::string name = partName(base, 2);
    takeName(name, taken.kind);

    EXPECT_EQ(split(input, 4), StatusPartNotCreated) << taken.why;
    EXPECT_EQ(readFile(input), "0123456789");
    EXPECT_EQ(readFile(elsewhere), "keep me");
    EXPECT_FALSE(fileExists(dir.path("nowhere.bin")));
    EXPECT_STREQ(jobState.failedPath, name.c_str());
    EXPECT_EQ(jobState.failedReason.load(), taken.reason);
    EXPECT_EQ(readFile(partName(base, 1)), "0123");
    EXPECT_EQ(readFile(partName(base, 3)), "89");
}

INSTANTIATE_TEST_SUITE_P(
    Names, TakenNameTest,
    ::testing::Values(TakenNameCase{"link to the input", TakenBy::LinkToInput, FailureSymbolicLink},
                      TakenNameCase{"hard link to the input", TakenBy::HardLinkToInput, FailureIsInput},
                      TakenNameCase{"link elsewhere", TakenBy::LinkElsewhere, FailureSymbolicLink},
                      TakenNameCase{"dangling link", TakenBy::DanglingLink, FailureSymbolicLink},
                      TakenNameCase{"hard link elsewhere", TakenBy::HardLinkElsewhere, FailureOtherNames}));

// An earlier info file or checksum list is removed before part 1, whatever it is: a link
// goes, never its target, and a name with other names loses only this one. The new set is
// then written whole.
struct EarlierFileCase {
    const char* why;
    bool list;  // the list's name, else the info file's
    TakenBy kind;
};

class EarlierFileTest : public FileRulesTest, public ::testing::WithParamInterface<EarlierFileCase> {};

TEST_P(EarlierFileTest, IsRemovedAndNeverWrittenThrough)
{
    const EarlierFileCase& earlier = GetParam();
    const std::string name = earlier.list ? checksumListName(base) : infoName(base);
    takeName(name, earlier.kind);

    EXPECT_EQ(split(input, 4), StatusOk) << earlier.why;
    EXPECT_EQ(readFile(input), "0123456789");
    EXPECT_EQ(readFile(elsewhere), "keep me");
    EXPECT_FALSE(fileExists(dir.path("nowhere.bin")));
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_TRUE(jobState.checksumsChecked.load());
}

INSTANTIATE_TEST_SUITE_P(
    Names, EarlierFileTest,
    ::testing::Values(EarlierFileCase{"info: link to the input", false, TakenBy::LinkToInput},
                      EarlierFileCase{"info: hard link to the input", false, TakenBy::HardLinkToInput},
                      EarlierFileCase{"info: dangling link", false, TakenBy::DanglingLink},
                      EarlierFileCase{"list: link elsewhere", true, TakenBy::LinkElsewhere},
                      EarlierFileCase{"list: hard link to the input", true, TakenBy::HardLinkToInput},
                      EarlierFileCase{"list: hard link elsewhere", true, TakenBy::HardLinkElsewhere}));

TEST_F(FileRulesTest, ADirectoryAtTheListNameIsLeftAndTheSetGetsNoInfoFile)
{
    fs::create_directory(checksumListName(base));
    EXPECT_EQ(split(input, 4), StatusInfoNotCreated);
    EXPECT_TRUE(fs::is_directory(checksumListName(base)));
    EXPECT_FALSE(fileExists(infoName(base)));
    EXPECT_STREQ(jobState.failedPath, checksumListName(base).c_str());
}

TEST_F(FileRulesTest, APartLinkedToAnotherPartOfTheSetIsNotWrittenTwice)
{
    writeFile(partName(base, 1), "old");
    fs::create_hard_link(partName(base, 1), partName(base, 2));
    EXPECT_EQ(split(input, 4), StatusPartNotCreated);
    EXPECT_EQ(jobState.failedFiles.load(), 2u);
    EXPECT_EQ(jobState.failedReason.load(), FailureOtherNames);
    EXPECT_EQ(readFile(partName(base, 1)), "old");
    EXPECT_NE(merge(infoName(base)), StatusOk);
}

TEST_F(FileRulesTest, AMergeReplacesALinkAtTheMergedNameButNeverItsTarget)
{
    ASSERT_EQ(split(input, 4), StatusOk);
    writeFile(elsewhere, "keep me");
    fs::create_symlink(elsewhere, merged);
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_EQ(readFile(elsewhere), "keep me");
    EXPECT_FALSE(fs::is_symlink(merged));
    EXPECT_EQ(readFile(merged), "0123456789");

    fs::remove(merged);
    fs::create_symlink(dir.path("nowhere.txt"), merged);
    EXPECT_EQ(merge(partName(base, 1)), StatusOk);
    EXPECT_FALSE(fileExists(dir.path("nowhere.txt")));
    EXPECT_EQ(readFile(merged), "0123456789");
}

// Whatever else takes the merged name stays, and the merge writes nothing and ends with
// StatusMergedNotWritten, at once.
TEST_F(FileRulesTest, AMergedNameTakenByADirectoryOrAFifoIsLeftAlone)
{
    ASSERT_EQ(split(input, 4), StatusOk);
    fs::create_directory(merged);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    EXPECT_TRUE(fs::is_directory(merged));
    fs::remove(merged);

    makeFifo(merged);
    EXPECT_EQ(merge(partName(base, 1)), StatusMergedNotWritten);
    EXPECT_TRUE(fs::is_fifo(merged));
}

TEST_F(FileRulesTest, FifosAndDirectoriesAreNeverReadAndNeverBlock)
{
    const std::string fifo = dir.path("pipe.txt");
    makeFifo(fifo);
    EXPECT_EQ(split(fifo, 4), StatusInputMissing);
    EXPECT_EQ(jobState.failedReason.load(), FailureNotRegular);
    fs::create_directory(dir.path("folder.txt"));
    EXPECT_EQ(split(dir.path("folder.txt"), 4), StatusInputMissing);
    EXPECT_EQ(jobState.failedError.load(), EISDIR);

    ASSERT_EQ(split(input, 4), StatusOk);
    fs::remove(partName(base, 2));
    makeFifo(partName(base, 2));
    EXPECT_EQ(merge(partName(base, 1)), StatusPartMissing);
    EXPECT_STREQ(jobState.failedPath, partName(base, 2).c_str());
    fs::remove(infoName(base));
    makeFifo(infoName(base));
    EXPECT_EQ(merge(partName(base, 1)), StatusInfoMissing);
}

TEST_F(FileRulesTest, ReadingThroughALinkIsFine)
{
    const std::string link = dir.path("link.txt");
    fs::create_symlink(input, link);
    EXPECT_EQ(split(link, 4), StatusOk);
    EXPECT_EQ(merge(dir.path("link_part1.qv")), StatusOk);
    EXPECT_EQ(readFile(dir.path("link_merged.txt")), "0123456789");
}

// An input that no longer is what the checks passed writes nothing.
TEST_F(FileRulesTest, AnInputThatChangedAfterTheChecksWritesNothing)
{
    EXPECT_EQ(split(input, 11), StatusInputChanged);
    const std::string grown = dir.path("grown.bin");
    {
        std::ofstream file(grown, std::ios::binary);
    }
    fs::resize_file(grown, uint64_t{314572801});
    EXPECT_EQ(split(grown, 1024 * 1024), StatusInputChanged);
    fs::resize_file(grown, (uint64_t{1} << 32) + 10);
    EXPECT_EQ(split(grown, 1024 * 1024), StatusInputChanged);
    EXPECT_FALSE(fileExists(dir.path("grown_part1.qv")));
    EXPECT_FALSE(fileExists(dir.path("report_part1.qv")));
}

// Within the limits too, any change of size from the one the checks measured is a change:
// 12 bytes grown to 300 would otherwise make 50 parts of 6 instead of 2.
TEST_F(FileRulesTest, AnInputOfAnotherSizeThanTheChecksMeasuredWritesNothing)
{
    const std::string grown = dir.path("grown.bin");
    writeFile(grown, std::string(300, 'x'));
    EXPECT_EQ(split(grown, 6, 12), StatusInputChanged);
    writeFile(grown, std::string(11, 'x'));
    EXPECT_EQ(split(grown, 6, 12), StatusInputChanged);
    EXPECT_FALSE(fileExists(dir.path("grown_part1.qv")));
    writeFile(grown, std::string(12, 'x'));
    EXPECT_EQ(split(grown, 6, 12), StatusOk);
    EXPECT_FALSE(fileExists(dir.path("grown_part3.qv")));
}

// A set that could not be merged back is not written: an extension the record cannot
// hold, or names too long to choose.
TEST_F(FileRulesTest, ASetThatCouldNotBeMergedIsNotWritten)
{
    for (const std::string name : {"notes.t:x", "notes.t\x7Fx", "notes.\xD1\x8A", "notes.a\\b"}) {
        const std::string path = dir.path(name);
        writeFile(path, "0123456789");
        EXPECT_EQ(split(path, 4), StatusInfoNotCreated) << name;
        EXPECT_FALSE(fileExists(dir.path("notes_part1.qv"))) << name;
    }
    const std::string longDir = dir.path(std::string(200, 'd'));
    fs::create_directory(longDir);
    const std::string longName = longDir + "/" + std::string(257 - longDir.size() - 4, 'n') + ".txt";
    ASSERT_EQ(longName.size(), 258u);
    writeFile(longName, "0123456789");
    EXPECT_EQ(split(longName, 4), StatusInfoNotCreated);
    EXPECT_TRUE(fs::is_empty(longDir) || fs::directory_iterator(longDir)->path() == longName);

    // Eight characters less, and the longest name of the set, the checksum list, has 259.
    const std::string shorter = longName.substr(0, longName.size() - 12) + ".txt";
    writeFile(shorter, "0123456789");
    const std::string shorterBase = shorter.substr(0, shorter.size() - 4);
    EXPECT_EQ(split(shorter, 4), StatusOk);
    ASSERT_EQ(checksumListName(shorterBase).size(), 259u);
    EXPECT_EQ(merge(infoName(shorterBase)), StatusOk);
}

// The reporter's rule: whoever sees `idle` true reads the job's final code, never an
// older one.
TEST_F(FileRulesTest, NoObserverSeesIdleWithAnOlderCode)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrongSightings{0};
    std::atomic<int32_t> expected{0};
    std::thread observer([&] {
        while (!stop.load()) {
            const int32_t want = expected.load(std::memory_order_acquire);
            if (want == 0 || !jobState.idle.load(std::memory_order_acquire))
                continue;
            const int32_t code = jobState.statusCode.load(std::memory_order_relaxed);
            if (code != want && expected.load(std::memory_order_acquire) == want)
                ++wrongSightings;
        }
    });
    for (int round = 0; round < 300; ++round) {
        const bool fails = round % 2 == 1;
        expected.store(0, std::memory_order_release);
        const int32_t code = fails ? split(dir.path("absent.txt"), 4) : split(input, 4);
        expected.store(code, std::memory_order_release);
        ASSERT_EQ(code, fails ? StatusInputMissing : StatusOk);
    }
    stop = true;
    observer.join();
    EXPECT_EQ(wrongSightings.load(), 0);
}

}  // namespace
