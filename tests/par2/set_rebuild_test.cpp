// The general rebuild through the file layer: sets our writer protected with R recovery
// slices (one slice per file), files lost and damaged in several ways, rebuilt together or
// refused with nothing left written. Files of several slices come from par2 create, in
// par2_client_test.sh.

#include "engine/par2/par2_files.h"
#include "par2_test_sets.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A byte flipped at `offset` of file `file` (a damaged slice of a file that stays).
struct Flip {
    std::size_t file;
    std::size_t offset;
};

struct RebuildRow {
    const char* name;
    std::vector<std::size_t> lengths;
    uint64_t sliceSize;
    int recoverySlices;
    std::vector<std::size_t> deleted;  // files removed before the rebuild
    std::vector<Flip> flips;
    Par2RebuildStatus status;  // Ok: every deleted and flipped file comes back whole
};

void PrintTo(const RebuildRow& row, std::ostream* out)
{
    *out << row.name;
}

class SetRebuild : public ::testing::TestWithParam<RebuildRow> {
protected:
    TempDir dir;
    std::vector<std::string> originals;
    std::vector<std::string> inputPaths;
    std::vector<std::string> par2Paths;

    // Writes the files and protects them; inputPaths follow Main's order once read.
    Par2Set protect(const RebuildRow& row)
    {
        Par2Protection protection;
        protection.sliceSize = row.sliceSize;
        protection.indexPath = dir.path("set.par2");
        for (std::size_t i = 0; i < row.lengths.size(); ++i) {
            originals.push_back(noise(row.lengths[i], static_cast<unsigned>(i + 3)));
            writeFile(dir.path("file" + std::to_string(i)), originals.back());
            protection.files.push_back({dir.path("file" + std::to_string(i)), "file" + std::to_string(i)});
        }
        for (int e = 0; e < row.recoverySlices; ++e)
            protection.volumePaths.push_back(dir.path("set.vol" + std::to_string(e) + "+1.par2"));
        EXPECT_EQ(protectWithPar2(protection).status, Par2FilesStatus::Ok);
        par2Paths = protection.volumePaths;
        Par2Set set;
        EXPECT_EQ(readPar2Set(par2Paths, set).status, Par2FilesStatus::Ok);
        for (const Par2FileEntry& entry : set.files)
            inputPaths.push_back(dir.path(entry.name));
        return set;
    }
};

TEST_P(SetRebuild, RebuildsEveryLostFileOrNone)
{
    const RebuildRow& row = GetParam();
    const Par2Set set = protect(row);
    ASSERT_EQ(set.files.size(), row.lengths.size());
    std::vector<Par2RebuildTarget> targets;
    std::vector<std::size_t> damaged = row.deleted;
    for (const Flip& flip : row.flips)
        damaged.push_back(flip.file);
    for (std::size_t file : row.deleted)
        std::filesystem::remove(dir.path("file" + std::to_string(file)));
    for (const Flip& flip : row.flips) {
        std::string bytes = originals[flip.file];
        bytes[flip.offset] ^= 0x5A;
        writeFile(dir.path("file" + std::to_string(flip.file)), bytes);
    }
    for (std::size_t i = 0; i < set.files.size(); ++i)
        for (std::size_t file : damaged)
            if (set.files[i].name == "file" + std::to_string(file))
                targets.push_back({i, dir.path("rebuilt" + std::to_string(file))});

    std::vector<std::size_t> lostFiles;
    for (const Par2RebuildTarget& target : targets)
        lostFiles.push_back(target.file);
    EXPECT_EQ(checkPar2FilesRebuild(set, lostFiles), row.status);  // files of one slice: the same count

    const Par2FilesResult result = rebuildFilesWithPar2(set, targets, par2Paths, inputPaths);

    EXPECT_EQ(result.rebuildStatus, row.status);
    EXPECT_EQ(result.status == Par2FilesStatus::Ok, row.status == Par2RebuildStatus::Ok);
    for (std::size_t file : damaged) {
        const std::string rebuilt = dir.path("rebuilt" + std::to_string(file));
        if (row.status == Par2RebuildStatus::Ok)
            EXPECT_TRUE(readFile(rebuilt) == originals[file]) << "file" << file;
        else
            EXPECT_FALSE(fileExists(rebuilt)) << "file" << file;
    }
}

// A file the caller took for intact that is not feeds wrong bytes into the solution: the
// rebuilt files fail their checksums and none is left.
TEST_F(SetRebuild, RefusesBytesThatFailTheirChecksums)
{
    const RebuildRow row{"", {1000, 1000, 1000}, 1000, 2, {}, {}, Par2RebuildStatus::Ok};
    const Par2Set set = protect(row);
    std::string bytes = originals[1];
    bytes[999] ^= 1;
    writeFile(dir.path("file1"), bytes);
    std::vector<Par2RebuildTarget> targets;
    for (std::size_t i = 0; i < set.files.size(); ++i)
        if (set.files[i].name != "file1")
            targets.push_back({i, dir.path("rebuilt" + set.files[i].name)});
    for (const Par2RebuildTarget& target : targets)
        std::filesystem::remove(inputPaths[target.file]);

    const Par2FilesResult result = rebuildFilesWithPar2(set, targets, par2Paths, inputPaths);

    EXPECT_EQ(result.status, Par2FilesStatus::RebuiltMismatch);
    for (const Par2RebuildTarget& target : targets)
        EXPECT_FALSE(fileExists(target.outputPath));
}

// More lost files of 4 bytes than one rebuild solves for: the plan is refused for that
// before anything else is weighed, as a hostile recovery file's tiny slices would
// otherwise hold the job for hours (with as many recovery slices) or fill the memory.
RebuildRow manyLostFiles()
{
    const std::size_t count = par2MostSolvedSlices + 1;
    RebuildRow row{"more lost slices than one rebuild solves for", std::vector<std::size_t>(count, 4), 4, 1, {}, {},
                   Par2RebuildStatus::TooManyMissingSlices};
    for (std::size_t file = 0; file < count; ++file)
        row.deleted.push_back(file);
    return row;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Par2Files, SetRebuild, ::testing::Values(
    RebuildRow{"two of four files, one slice each", {1000, 1000, 1000, 37}, 1000, 2, {1, 3}, {},
               Par2RebuildStatus::Ok},
    RebuildRow{"three files with three slices", {1000, 998, 1000, 5}, 1000, 3, {0, 1, 3}, {},
               Par2RebuildStatus::Ok},
    RebuildRow{"a lost file and a damaged one", {1000, 1000, 1000, 1000}, 1000, 2, {0}, {{2, 500}},
               Par2RebuildStatus::Ok},
    RebuildRow{"every file lost, as many recovery slices", {1000, 999, 4}, 1000, 3, {0, 1, 2}, {},
               Par2RebuildStatus::Ok},
    RebuildRow{"slices over several stripes", {par2StripeWidth * 2 + 10, par2StripeWidth + 6, 7},
               par2StripeWidth * 2 + 12, 2, {0, 1}, {}, Par2RebuildStatus::Ok},
    RebuildRow{"two lost files, one recovery slice", {1000, 1000, 1000}, 1000, 1, {0, 2}, {},
               Par2RebuildStatus::TooFewRecoverySlices},
    RebuildRow{"a lost file and two damaged ones, two recovery slices", {1000, 1000, 1000, 1000}, 1000, 2, {1},
               {{0, 1}, {3, 999}}, Par2RebuildStatus::TooFewRecoverySlices},
    RebuildRow{"a lost file and a damaged one, one recovery slice", {1000, 1000, 8}, 1000, 1, {2}, {{0, 0}},
               Par2RebuildStatus::TooFewRecoverySlices},
    manyLostFiles()));
// clang-format on

}  // namespace
