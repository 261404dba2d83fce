// Drives the PAR2 room from the command line, so that a test can hold its files up to
// par2cmdline and the other way round.
//
//   par2_driver protect SLICE INDEX VOLUME FILE...
//       protects the files (named in the set by their last path component) with one
//       recovery slice of exponent 0, writing INDEX and VOLUME.
//   par2_driver heal FOLDER OUTPUT PAR2FILE...
//       reads the recovery set, checks each of its files in FOLDER, and rebuilds the ones
//       that are missing or damaged: one into the file OUTPUT, several into the new
//       folder OUTPUT by their names. Prints the rebuilt files' names, one a line.
//
// Exit status 0 on success, 1 when the work failed, 2 on a usage error.

#include "engine/par2/par2_files.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int protect(const std::vector<std::string>& arguments)
{
    Par2Protection protection;
    protection.sliceSize = std::stoull(arguments[0]);
    protection.indexPath = arguments[1];
    protection.volumePath = arguments[2];
    for (std::size_t i = 3; i < arguments.size(); ++i)
        protection.files.push_back({arguments[i], lastComponent(arguments[i])});
    const Par2FilesResult result = protectWithPar2(protection);
    if (result.status == Par2FilesStatus::Ok)
        return 0;
    std::fprintf(stderr, "par2_driver: protect failed (%d, writer %d) at '%s'\n", static_cast<int>(result.status),
                 static_cast<int>(result.writerStatus), result.failedPath.c_str());
    return 1;
}

// The files of the set, by index, that are missing or damaged in `folder`.
std::vector<std::size_t> findLostFiles(const Par2Set& set, const std::string& folder)
{
    std::vector<std::size_t> lost;
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        const Par2FileEntry& entry = set.files[i];
        if (!entry.described || !par2NameIsPlain(entry.name) ||
            !par2FileMatches(entry, set.sliceSize, folder + "/" + entry.name))
            lost.push_back(i);
    }
    return lost;
}

// One lost file is rebuilt into `output` itself; several into the new folder `output`, by name.
std::vector<Par2RebuildTarget> targetsFor(const Par2Set& set, const std::vector<std::size_t>& lost,
                                          const std::string& output)
{
    std::vector<Par2RebuildTarget> targets;
    for (std::size_t file : lost) {
        const std::string& name = set.files[file].name;
        const bool writable = set.files[file].described && par2NameIsPlain(name);
        targets.push_back({file, !writable ? std::string() : lost.size() == 1 ? output : output + "/" + name});
    }
    std::error_code ignored;  // a folder that cannot be made fails the rebuild into it
    if (lost.size() > 1)
        std::filesystem::create_directory(output, ignored);
    return targets;
}

int heal(const std::vector<std::string>& arguments)
{
    const std::string folder = arguments[0];
    const std::vector<std::string> par2Paths(arguments.begin() + 2, arguments.end());
    Par2Set set;
    if (readPar2Set(par2Paths, set).status != Par2FilesStatus::Ok) {
        std::fprintf(stderr, "par2_driver: no recovery set in the files given\n");
        return 1;
    }
    const std::vector<std::size_t> lost = findLostFiles(set, folder);
    if (lost.empty()) {
        std::fprintf(stderr, "par2_driver: every file of the set is intact\n");
        return 1;
    }
    std::vector<std::string> inputPaths;
    for (const Par2FileEntry& entry : set.files)
        inputPaths.push_back(par2NameIsPlain(entry.name) ? folder + "/" + entry.name : std::string());
    const Par2FilesResult result =
        rebuildFilesWithPar2(set, targetsFor(set, lost, arguments[1]), par2Paths, inputPaths);
    if (result.status != Par2FilesStatus::Ok) {
        std::fprintf(stderr, "par2_driver: rebuild failed (%d, rebuild %d) at '%s'\n", static_cast<int>(result.status),
                     static_cast<int>(result.rebuildStatus), result.failedPath.c_str());
        return 1;
    }
    for (std::size_t file : lost)
        std::printf("%s\n", set.files[file].name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() >= 4 && arguments[0] == "protect")
        return protect({arguments.begin() + 1, arguments.end()});
    if (arguments.size() >= 4 && arguments[0] == "heal")
        return heal({arguments.begin() + 1, arguments.end()});
    std::fprintf(stderr, "usage: par2_driver protect SLICE INDEX VOLUME FILE... | heal FOLDER OUTPUT PAR2FILE...\n");
    return 2;
}
