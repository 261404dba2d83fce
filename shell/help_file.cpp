#include "common/file_io.h"
#include "common/job_state.h"
#include "common/platform.h"
#include "shell/help_text.h"
#include "shell/shell.h"

#include <string>

namespace {

// The folder of the program's own executable, with its closing separator; empty when the
// executable's path cannot be had.
std::string programFolder()
{
    char executable[pathCapacity] = {};
    if (!executablePath(executable, pathCapacity))
        return {};
    const std::string path = executable;
    return path.substr(0, path.rfind(pathSeparator) + 1);
}

// The guide as a text file of this platform stores it, with its own line ends.
std::string guideBytes()
{
    std::string bytes;
    for (const char* character = helpText; *character != '\0'; ++character) {
        if (*character == '\n')
            bytes += textLineEnd;
        else
            bytes += *character;
    }
    return bytes;
}

// Writes the guide into `folder` (empty or ending with a separator) and asks the desktop to
// open it. False only when the file cannot be opened for writing: a link, a special file
// or a file with other names at the guide's name counts as such, and is left untouched.
// A failed write or close is not examined; the guide is opened all the same.
bool writeAndOpenGuide(const std::string& folder)
{
    const std::string helpPath = folder + helpFileName;
    SystemFile help = openForWriting(helpPath, WriteMode::Replace);
    if (!help.isOpen())
        return false;
    const std::string bytes = guideBytes();
    writeFully(help, bytes.data(), static_cast<int64_t>(bytes.size()));
    closeFile(help);
    openWithDesktop(helpPath.c_str());
    return true;
}

}  // namespace

bool writeHelpFile()
{
    if (writeAndOpenGuide(programFolder()))
        return true;
    // An installed program's folder belongs to the system; the platform may offer one of
    // the user's own instead.
    char fallback[pathCapacity] = {};
    return fallbackHelpFolder(fallback, pathCapacity) && writeAndOpenGuide(std::string(fallback) + pathSeparator);
}
