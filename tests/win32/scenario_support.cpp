/*
 * Shared scenario steps that drive the running program through posted commands, its controls and
 * the open dialog. Each step records its result through `expect` and returns that result, so a
 * scenario can stop once a precondition fails. `openForSplitting` chains writing the file,
 * `openFile` and Actions > Split. `pressStartSplitting` builds the Split panel only when it is
 * absent, and it posts Start Splitting without waiting for any outcome.
 */
#include "scenario_support.h"

#include "checks.h"
#include "disk_files.h"
#include "support/program_texts.h"

std::string scenarioDirectory(const Workspace& workspace, const char* name)
{
    // A failed `makeDirectory` is recorded, but the path is returned anyway, so later steps still
    // run and report their own failures.
    const std::string directory = workspace.directory + "\\" + name;
    expect(makeDirectory(directory), std::string("make the directory ") + directory);
    return directory;
}

bool startApp(const Workspace& workspace, RunningApp& app)
{
    return expect(launchApp(workspace.executable, workspace.directory, app), "the main window appears");
}

bool openFile(const RunningApp& app, const std::string& path)
{
    if (!expect(chooseInOpenDialog(app, path), "the open dialog takes " + path))
        return false;
    // Waiting on the status text confirms that the program took the path; the message quotes the
    // actual status so a mismatch can be read in the log.
    return expect(waitForStatus(app, path),
                  "the status text shows the chosen path " + path + " (it shows \"" + statusText(app) + "\")");
}

bool openForSplitting(const RunningApp& app, const std::string& file, const Bytes& bytes)
{
    writeFile(file, bytes);
    if (!openFile(app, file))
        return false;
    postCommand(app, IDM_SPLIT);
    // The panel check wants every Split control present and Start Merging absent.
    return expect(waitUntil([&] { return panelControlsAre(app, true, false); }),
                  "Actions > Split shows the Split panel");
}

bool typeValue(const RunningApp& app, const std::string& text)
{
    setWindowText(control(app, IDC_VALUE), text);
    // The text is read back because `setWindowText` alone does not prove that the box kept it.
    return expectText(windowText(control(app, IDC_VALUE)), text, "the value box takes the typed text");
}

bool pressStartSplitting(const RunningApp& app, bool byCount, const std::string& value)
{
    // An existing panel is reused, so its earlier value and choice stay until they are overwritten
    // below.
    if (control(app, IDC_START_SPLIT) == nullptr) {
        postCommand(app, IDM_SPLIT);
        if (!expect(waitUntil([&] { return control(app, IDC_START_SPLIT) != nullptr; }), "the Split panel appears"))
            return false;
    }
    const int choice = byCount ? IDC_BY_COUNT : IDC_BY_SIZE;
    postCommand(app, choice);
    if (!expect(waitUntil([&] { return isButtonChecked(app, choice); }), "the chosen radio button is checked"))
        return false;
    if (!typeValue(app, value))
        return false;
    postCommand(app, IDC_START_SPLIT);
    return true;
}

bool panelControlsAre(const RunningApp& app, bool split, bool merge)
{
    // The Split panel's ids are taken as one contiguous range from `IDC_BY_COUNT` to
    // `IDC_START_SPLIT`. Each id must exist exactly when `split` is true, and Start Merging alone
    // stands for the Merge panel.
    for (int id = IDC_BY_COUNT; id <= IDC_START_SPLIT; ++id)
        if ((control(app, id) != nullptr) != split)
            return false;
    return (control(app, IDC_START_MERGE) != nullptr) == merge;
}

bool expectRefusal(const RunningApp& app, int commandId, const char* text, const std::string& what)
{
    postCommand(app, commandId);
    return expectMessageBox(app, errorCaption, text, BoxIcon::Exclamation, what);
}
