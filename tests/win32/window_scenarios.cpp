/*
 * Scenarios of the main window itself: startup and the no-file guards, file arguments and dropped
 * files, the How To Use guide, poses for pictures and file names outside one code page. Several of
 * them end the running program and start it again through `launchApp`, filling the same
 * `RunningApp`. Any program still running is then the one that the driver ends afterwards. Each
 * one checks the status text, the panel controls and the message boxes through the shared steps.
 */
#include "checks.h"
#include "disk_files.h"
#include "help_text_bytes.h"
#include "support/program_texts.h"
#include "scenarios.h"

void startUpAndFileGuard(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "startup");
    expectStartLooks(app);
    expectIconResource(workspace.executable);

    struct Guarded {
        int commandId;
        const char* name;
    };
    const Guarded guarded[] = {{IDM_SPLIT, "Actions > Split"},
                               {IDM_MERGE, "Actions > Merge"},
                               {IDC_START_SPLIT, "Start Splitting"},
                               {IDC_START_MERGE, "Start Merging"}};
    // Even the panel buttons, posted with no panel shown, must meet the no-file refusal instead of
    // acting.
    for (const Guarded& command : guarded)
        expectRefusal(app, command.commandId, noFileText, std::string(command.name) + " before a file is chosen");
    expect(panelControlsAre(app, false, false), "the refused commands build no panel");

    const std::string file = directory + "\\cancelled.txt";
    writeFile(file, patternBytes(10, 1));
    // The `true` argument cancels the dialog instead of choosing the file.
    expect(chooseInOpenDialog(app, file, true), "the open dialog appears and is cancelled");
    expectText(statusText(app), startText, "a cancelled open dialog leaves the status text");
    expectRefusal(app, IDM_SPLIT, noFileText, "Actions > Split after a cancelled dialog");

    postCommand(app, IDM_EXIT);
    // The code starts at 1, so a failed wait cannot leave a 0 that passes the next check.
    DWORD exitCode = 1;
    expect(waitForExit(app, exitCode), "File > Exit while idle ends the program without a question");
    expect(exitCode == 0, "the program's exit code is 0, it is " + std::to_string(exitCode));
}

void filesFromTheDesktop(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "desktop");
    const std::string set = directory + "\\report_part0.qvo";
    const std::string other = directory + "\\other.bin";
    const std::string missing = directory + "\\missing_part0.qvo";
    writeFile(set, patternBytes(100, 3));
    writeFile(other, patternBytes(100, 4));
    // A missing file is reported as the fixed prefix, the full path and the system's reason text.
    const std::string missingNamed = "This file cannot be opened: " + missing + ": No such file or directory";

    // A relative argument is taken against the program's current directory, its workspace.
    endApp(app);
    // The relative argument resolves to `set`, because the program's directory is
    // `workspace.directory`.
    if (!expect(launchApp(workspace.executable, workspace.directory, app, "desktop\\report_part0.qvo"),
                "the main window appears when started with a file"))
        return;
    expectText(statusText(app), set, "the file argument is chosen as File > Open chooses a file");
    expect(panelControlsAre(app, false, false), "started with a file, no panel is shown");
    postCommand(app, IDM_MERGE);
    expect(waitUntil([&] { return panelControlsAre(app, false, true); }), "Actions > Merge finds the chosen file");

    // Of two dropped files only the first is taken, which is `other` here.
    expect(dropFiles(app, {other, set}), "two files are dropped on the window");
    expect(waitForStatus(app, other),
           "the first dropped file is chosen (the status text shows \"" + statusText(app) + "\")");
    expect(panelControlsAre(app, false, false), "the drop removes the panel as File > Open does");

    expect(dropFiles(app, {missing}), "a missing file is dropped on the window");
    expect(waitForStatus(app, missingNamed),
           "the missing file is named with the reason (the status text shows \"" + statusText(app) + "\")");
    // A failed drop clears the chosen file, and the merge that the argument allowed before is now
    // refused.
    expectRefusal(app, IDM_MERGE, noFileText, "Actions > Merge after a missing file was dropped");
    endApp(app);

    if (!expect(launchApp(workspace.executable, workspace.directory, app, missing),
                "the main window appears when started with a missing file"))
        return;
    expectText(statusText(app), missingNamed, "a missing file argument is named with the reason");
    expectRefusal(app, IDM_SPLIT, noFileText, "Actions > Split after a missing file argument");
}

void guideOfInstalledProgram(const Workspace& workspace, RunningApp& app)
{
    const std::string helpPath = workspace.directory + "\\" + howToUseFileName;
    postCommand(app, IDM_HOWTO);
    Bytes written;
    // The guide is written beside the program in the workspace and must match the expected bytes
    // exactly.
    expect(waitUntil([&] { return readFile(helpPath, written) && written == helpFileBytes(); }),
           "How To Use writes the guide beside the installed program: " + helpPath);
    // A viewer opens only where the prefix ties .txt files to one.
    closeViewerOf(howToUseFileName);
    // Any box would mean the write failed or the program reported a problem.
    expect(!isMessageBoxOpen(app), "How To Use shows no box when the guide could be written");
}

namespace {

// Says that the window is ready for a picture and waits until it has been taken.
bool holdForPicture(const std::string& directory, const char* stage)
{
    // Give the window time to draw itself completely first.
    Sleep(500);
    // An empty ready file is the signal; the picture taker answers with a done file within 60000
    // ms.
    writeFile(directory + "\\ready-" + stage, {});
    return expect(waitUntil([&] { return fileExists(directory + "\\done-" + stage); }, 60000),
                  std::string("the picture of the ") + stage + " window is taken");
}

}  // namespace

void poseForPictures(const Workspace& workspace, RunningApp& app)
{
    // The first picture is taken before any file is chosen, so the window shows its start state.
    holdForPicture(workspace.directory, "start");
    const std::string directory = scenarioDirectory(workspace, "pose");
    const std::string file = directory + "\\holiday photos.zip";
    if (!openForSplitting(app, file, patternBytes(4096, 9)))
        return;
    typeValue(app, "4");
    // The Split panel is posed with By Count and "4" typed but not started.
    holdForPicture(workspace.directory, "split");

    endApp(app);
    // The program is started again with the same file as its argument for the third picture.
    if (!expect(launchApp(workspace.executable, workspace.directory, app, file), "the window starts with a file"))
        return;
    expect(waitForStatus(app, file), "the status text shows the file argument");
    holdForPicture(workspace.directory, "file");
}

void namesInEveryScript(const Workspace& workspace, RunningApp& app)
{
    const std::string directory = scenarioDirectory(workspace, "names");
    // Latin, Cyrillic and CJK: no one Windows code page holds them all.
    const char* const stems[] = {
        "Gr\xc3\xb6\xc3\x9f"
        "e",
        "\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82", "\xe5\xa0\xb1\xe5\x91\x8a"};
    // Each stem is passed as a program argument and must come back unchanged in the status text
    // and be found by Actions > Merge.
    for (const char* stem : stems) {
        const std::string set = directory + "\\" + stem + "_part0.qvo";
        if (!expect(writeFile(set, patternBytes(100, 5)), "the file " + set + " is made"))
            return;
        endApp(app);
        if (!expect(launchApp(workspace.executable, workspace.directory, app, set),
                    "the main window appears when started with " + set))
            return;
        expectText(statusText(app), set, "the file argument is chosen under its own name");
        postCommand(app, IDM_MERGE);
        expect(waitUntil([&] { return panelControlsAre(app, false, true); }), "Actions > Merge finds " + set);
    }
    // The dropped name mixes two scripts and a space in one file name.
    const std::string dropped = directory + "\\" + stems[1] + " " + stems[2] + ".bin";
    writeFile(dropped, patternBytes(100, 6));
    expect(dropFiles(app, {dropped}), "a file is dropped on the window");
    expect(waitForStatus(app, dropped),
           "the dropped file is chosen under its own name (the status text shows \"" + statusText(app) + "\")");

    // Through the open dialog, then split in the window: the set has the file's own name.
    const std::string file = directory + "\\" + stems[2] + ".txt";
    const Bytes original = patternBytes(3000, 7);
    if (!openForSplitting(app, file, original))
        return;
    pressStartSplitting(app, true, "3");
    expect(waitForStatus(app, successText),
           "the split of " + file + " ends in success (the status text shows \"" + statusText(app) + "\")");
    // 3000 bytes in 3 parts gives parts of 1000 bytes under the same non-ASCII stem.
    expectPartSet(directory + "\\" + stems[2], ".txt", original, 1000, "split in the window");
}
