#include "common/job_state.h"
#include "common/platform.h"
#include "shell/help_text.h"
#include "shell/shell.h"

#include <fstream>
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

// Writes the guide into `folder` (empty or ending with a separator) and asks the desktop to
// open it. False only when the file cannot be opened for writing; nothing is opened then.
bool writeAndOpenGuide(const std::string& folder)
{
    const std::string helpPath = folder + helpFileName;
    std::ofstream help(helpPath, std::ios::out | std::ios::trunc);
    if (!help.good())
        return false;
    help << helpText;
    help.close();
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
