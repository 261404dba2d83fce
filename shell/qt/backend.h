#pragma once
#include "shell/window_system.h"

#include <QStringList>

class QMainWindow;
class QWidget;

// What the files of the Qt backend share, and what the Qt program and its tests need
// beyond window_system.h. Handles cross window_system.h as opaque pointers; here each is
// a QWidget* (the main window or a control) or a QFont*.

// Starts the main window the way the program does: makes the window and its client area,
// hands it to onCreate, runs onStartup, then shows it at its place and size. The first of
// `fileArguments` (the program's arguments after its name), when there is one, is then
// handed to onFileGiven; any further ones are left unused, as further dropped files are.
QMainWindow* openMainWindow(const QStringList& fileArguments = {});

// The control with this id among the children of the main window's client area; nullptr
// when there is none.
QWidget* findControl(QWidget* mainWindow, int controlId);
