// The platform's own file calls where the system refuses them for real: each reports the
// failure and the system's reason, which the workers pass on. (The file-call double is not
// linked here; these are the rows as the program has them.)

#include "common/file_io.h"
#include "common/system_file_calls.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

// One call made where it must fail: true when it reported failure.
struct RefusedCall {
    const char* name;
    int expectedError;
    std::function<bool(const std::string& file)> call;  // `file` holds 10 bytes
};

class RefusedCallTest : public ::testing::TestWithParam<RefusedCall> {
protected:
    TempDir dir;
};

TEST_P(RefusedCallTest, ReportsTheFailureAndTheSystemsReason)
{
    const RefusedCall& refused = GetParam();
    const std::string file = dir.path("ten.bin");
    writeFile(file, "0123456789");
    errno = 0;
    EXPECT_TRUE(refused.call(file));
    EXPECT_EQ(errno, refused.expectedError);
}

SystemFile openedForReading(const std::string& path)
{
    SystemFile file = openToRead(path);
    EXPECT_TRUE(file.isOpen());
    return file;
}

// `failed`, once `file` is closed again; errno stays as the failed call left it.
bool closedAfter(bool failed, SystemFile file)
{
    const int error = errno;
    closeOnce(file);
    errno = error;
    return failed;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedCallTest,
    ::testing::Values(RefusedCall{"CloseOfAClosedDescriptor", EBADF,
                                  [](const std::string& path) {
                                      const SystemFile file = openedForReading(path);
                                      ::close(file.descriptor);
                                      return !closeOnce(file);
                                  }},
                      RefusedCall{"CutThroughAReadOnlyDescriptor", EINVAL,
                                  [](const std::string& path) {
                                      const SystemFile file = openedForReading(path);
                                      return closedAfter(!cutToZero(file), file);
                                  }},
                      RefusedCall{"RemovalOfAMissingName", ENOENT,
                                  [](const std::string& path) { return !removeName(path + ".absent"); }},
                      RefusedCall{"RemovalOfADirectory", EISDIR,
                                  [](const std::string& path) {
                                      const std::string folder = path + ".dir";
                                      ::mkdir(folder.c_str(), 0700);
                                      return !removeName(folder);
                                  }},
                      RefusedCall{"WriteToAFullDevice", ENOSPC,
                                  [](const std::string&) {
                                      const SystemFile full = openToWrite("/dev/full", false);
                                      EXPECT_TRUE(full.isOpen());
                                      return closedAfter(writeOnce(full, "x", 1) == -1, full);
                                  }},
                      RefusedCall{"ReadThroughAWriteOnlyDescriptor", EBADF,
                                  [](const std::string& path) {
                                      const SystemFile file = openToWrite(path, false);
                                      char byte = 0;
                                      return closedAfter(readOnce(file, &byte, 1) == -1, file);
                                  }},
                      RefusedCall{"FactsOfAClosedDescriptor", EBADF,
                                  [](const std::string& path) {
                                      const SystemFile file = openedForReading(path);
                                      ::close(file.descriptor);
                                      FileFacts facts;
                                      return !factsOfOpenFile(file, facts);
                                  }},
                      RefusedCall{"OpenOfAMissingFile", ENOENT,
                                  [](const std::string& path) { return !openToRead(path + ".absent").isOpen(); }},
                      RefusedCall{"CreationOfATakenName", EEXIST,
                                  [](const std::string& path) { return !openToWrite(path, true).isOpen(); }}),
    [](const ::testing::TestParamInfo<RefusedCall>& info) { return std::string(info.param.name); });

// The folder listing on a real folder: it names regular files, folders and FIFOs alike
// (names only, nothing is opened), keeps only the names the pattern matches, `.par2` in any
// case, and stops at the limit. A FIFO it names is then refused by the open for reading.
class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"report.par2", "report.vol1+2.PAR2", "report_part1.qv", "other.par2"})
            writeFile(dir.path(name), "bytes");
        ASSERT_EQ(::mkdir(dir.path("report.d.par2").c_str(), 0700), 0);
        ASSERT_EQ(::mkfifo(dir.path("report.vol0+1.par2").c_str(), 0600), 0);
    }

    std::vector<std::string> listed(int64_t limit)
    {
        std::vector<std::string> names = {"left over"};
        EXPECT_TRUE(namesInFolder(dir.path(""), {"report", ".par2"}, limit, names));
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

TEST_F(FolderListingTest, NamesEveryMatchingEntryOfTheFolderAndNoOther)
{
    const std::vector<std::string> expected = {"report.d.par2", "report.par2", "report.vol0+1.par2",
                                               "report.vol1+2.PAR2"};
    EXPECT_EQ(listed(1000), expected);
    FileProblem problem;
    std::vector<std::string> names;
    EXPECT_TRUE(listFolder(dir.path(""), {"report", ".par2"}, 1000, names, problem));
    EXPECT_EQ(names.size(), expected.size());
}

TEST_F(FolderListingTest, StopsAtTheLimit)
{
    EXPECT_EQ(listed(2).size(), 2u);
}

TEST_F(FolderListingTest, AListedFifoIsRefusedWhenOpenedForReading)
{
    const SystemFile fifo = openForReading(dir.path("report.vol0+1.par2"));
    EXPECT_FALSE(fifo.isOpen());
    EXPECT_EQ(sizeOfFileAt(dir.path("report.vol0+1.par2")), -1);
}

TEST_F(FolderListingTest, AMissingFolderIsAFailureWithTheSystemsReason)
{
    std::vector<std::string> names;
    FileProblem problem;
    EXPECT_FALSE(listFolder(dir.path("absent"), {"report", ".par2"}, 1000, names, problem));
    EXPECT_EQ(problem.failure, FailureSystem);
    EXPECT_EQ(problem.error, ENOENT);
}

}  // namespace
