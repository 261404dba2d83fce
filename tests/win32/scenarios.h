#pragma once
#include "scenario_support.h"

// Each scenario gets a program of its own, started and shown; it works it and checks what
// it shows and writes. The driver ends the program afterwards if the scenario has not.
void startUpAndFileGuard(const Workspace& workspace, RunningApp& app);
void splitByCount(const Workspace& workspace, RunningApp& app);
void splitBySize(const Workspace& workspace, RunningApp& app);
void mergeFromPartAndInfoFile(const Workspace& workspace, RunningApp& app);
void splitRefusals(const Workspace& workspace, RunningApp& app);
void longJob(const Workspace& workspace, RunningApp& app);
void outcomeBehindAboutBox(const Workspace& workspace, RunningApp& app);
void filesFromTheDesktop(const Workspace& workspace, RunningApp& app);
// Files named in Latin, Cyrillic and CJK letters, from the program's argument, a drop and
// the open dialog, and a set split in the window under such a name.
void namesInEveryScript(const Workspace& workspace, RunningApp& app);
// How To Use of a program that stays where it is (an installed one): the guide lands
// beside it.
void guideOfInstalledProgram(const Workspace& workspace, RunningApp& app);

// Holds the program still for three pictures: at start, with the Split panel, and started
// with a file argument. For
// each stage it makes WORKDIR\ready-STAGE and goes on once WORKDIR\done-STAGE exists.
void poseForPictures(const Workspace& workspace, RunningApp& app);
