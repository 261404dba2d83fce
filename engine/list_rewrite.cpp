#include "engine/list_rewrite.h"

#include "common/file_io.h"
#include "engine/byte_copy.h"
#include "engine/checksum_list.h"
#include "engine/part_set.h"

#include <climits>
#include <memory>

namespace {

// The digest of the whole file at `path`, read through `buffer` (copyChunkSize bytes);
// false with `problem` when it cannot be read to its end.
bool digestOfFile(const std::string& path, char* buffer, Sha256Digest& digest, FileProblem& problem)
{
    SystemFile file = openForReading(path);
    problem = file.problem;
    if (!file.isOpen())
        return false;
    // No file of a set is longer than a part can be.
    CopyResult result{CopyReadFailed, {FailureNotAsSplit, 0}};
    if (file.length <= INT32_MAX)
        result = copyAndHash(file, nullptr, static_cast<int32_t>(file.length), buffer, digest);
    closeFile(file);
    problem = result.problem;
    return result.outcome == CopyComplete;
}

// Adds the line of every file of the set, each part in order and then the info file.
bool addLinesOfSet(ChecksumListWriter& writer, const std::string& baseName, int32_t partCount, std::string& failedPath,
                   FileProblem& problem)
{
    const std::unique_ptr<char[]> buffer(new char[copyChunkSize]);
    for (int32_t fileNumber = 1; fileNumber <= partCount + 1; ++fileNumber) {
        const std::string name = fileNumber > partCount ? infoName(baseName) : partName(baseName, fileNumber);
        Sha256Digest digest;
        if (!digestOfFile(name, buffer.get(), digest, problem)) {
            failedPath = name;
            return false;
        }
        addChecksumLine(writer, digest, fileNameOf(name));
    }
    return true;
}

}  // namespace

std::string newListName(const std::string& baseName)
{
    return checksumListName(baseName) + ".rebuilding";
}

bool writeListOfSet(const std::string& baseName, int32_t partCount, const std::string& path, std::string& failedPath,
                    FileProblem& problem)
{
    ChecksumListWriter writer;
    writer.name = path;
    writer.file = openForWriting(path, WriteMode::CreateNew);
    writer.problem = writer.file.problem;
    failedPath = path;
    problem = writer.problem;
    if (!writer.file.isOpen())
        return false;
    const bool added = addLinesOfSet(writer, baseName, partCount, failedPath, problem);
    const bool closed = closeChecksumListWriter(writer);
    if (added && !closed)
        problem = writer.problem;
    if (added && closed)
        return true;
    FileProblem notRemoved;  // a file this call made; one that stays is refused by the next
    removeRegularFileOrLink(path, notRemoved);
    return false;
}
