#pragma once
#include "app_control.h"
#include "dialog_control.h"
#include "disk_files.h"
#include "support/program_texts.h"

#include <string>

// Steps that several scenarios share, each checked as it is taken.

// Where a run works: the program's copy and the fresh directory of the scenarios.
struct Workspace {
    std::string executable;
    std::string directory;
};

// The workspace's directory for one scenario, made fresh.
std::string scenarioDirectory(const Workspace& workspace, const char* name);

bool startApp(const Workspace& workspace, RunningApp& app);
// File > Open with the real dialog; the status text then shows the path.
bool openFile(const RunningApp& app, const std::string& path);
// Writes `bytes` to `file`, chooses it with File > Open and shows the Split panel with
// Actions > Split; false, with the step that failed noted, when either fails.
bool openForSplitting(const RunningApp& app, const std::string& file, const Bytes& bytes);
// Types into the value box and reads it back.
bool typeValue(const RunningApp& app, const std::string& text);
// The Split panel with the given choice and value, then Start Splitting.
bool pressStartSplitting(const RunningApp& app, bool byCount, const std::string& value);
// Whether the panel controls of the ids exist now.
bool panelControlsAre(const RunningApp& app, bool split, bool merge);
// A command that must be refused with the Error box of `text`.
bool expectRefusal(const RunningApp& app, int commandId, const char* text, const std::string& what);

// The main window at start: its frame, the status text, no panel.
void expectStartLooks(const RunningApp& app);
// A freshly built panel: every control's class, text, style, place and size.
void expectSplitPanelLooks(const RunningApp& app);
void expectMergePanelLooks(const RunningApp& app);
// The program file's icon group 301: one 32 x 32 image in 32-bit colour.
void expectIconResource(const std::string& executable);
