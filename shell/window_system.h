#pragma once
#include <cstdint>

// What the shell logic asks of a window system: the contract every backend keeps.
//
// A backend is one folder beside shell/qt/ and shell/win32/, with the same files for the
// same roles: backend.h (what its files share), main.cpp (the program's entry and event
// loop), main_window.cpp (the top-level window, its menu bar, its close and its end),
// controls.cpp, fonts.cpp, dialogs.cpp and system.cpp (the functions below of each kind),
// and a CMakeLists.txt that makes them an object library plus the program. It touches
// neither engine/ nor the shell logic; the shell logic calls nothing of the platform but
// these functions. The unit tests' fake (tests/shell/) is a backend too.
//
// Linking. The shell logic (qv_shell) is a static library that calls these functions; a
// backend defines them in object files (a CMake OBJECT library) that come ahead of qv_shell
// on the link line, so its definitions stand and the library supplies only what no object
// file defined. startThread and sleepMilliseconds have a definition in the shell over the
// standard library (shell/threads.cpp) that a backend keeps, or replaces with both of its own.
//
// The rules a backend keeps:
// - Threads. Every function runs on the window thread, the thread that created the main
//   window, except setControlText, startThread and sleepMilliseconds, which any thread may
//   call.
// - setControlText from another thread is carried out on the window thread when that thread
//   next takes events, also inside the loop of a modal box or of the open dialog, and the
//   caller waits until it has been. So a text the window thread sets before it returns to
//   its event loop is always replaced by one sent meanwhile, never the reverse.
// - Modal boxes and the open dialog run their own event loop and return only when closed;
//   while one is open the main window takes no commands, but sent texts still arrive.
// - Events reach the shell only through onCreate, onCommand(id), onClose and onFileGiven
//   (shell.h), each on the window thread. The program's file argument, and the first of
//   the files dropped on the main window, arrive through onFileGiven, as they are. A click on a radio button reports its id and leaves its mark
//   alone: only setRadioChecked changes it. Every edit of the value box reports its id.
//   Every way of closing the window (close box, window menu, keys, postCloseRequest) ends in
//   onClose, and only destroyMainWindow closes it.
// - Keys as in a window without dialog keyboard handling: Enter and Return press no button,
//   Tab and Backtab move the focus nowhere, Space presses the focused button, and
//   activating the main window again gives no control the focus.
// - Assistive tools read every control as what it is, with its text and state: the status
//   text as a static text, the radio buttons as radio buttons with their checked state, the
//   value box as an editable text, the Start buttons as push buttons, a message box as an
//   alert with its caption and text. A tool's press of a control is a click, so the window
//   still decides. The Win32 system does this for its own controls; a toolkit backend makes
//   it so, and names the value box after the checked radio button.
// - The end. Once the main window is destroyed the program ends with status 0 without
//   waiting for a worker or a status reporter: they end with the process, and what a worker
//   has written by then stays on disk.
// - Look. Controls stand at their table positions in the client area, with their text,
//   style and font (layout.h); a toolkit that cannot take the Win32 look as it is draws it
//   from the data in layout.h.
// - Handles are opaque: each backend decides what they hold. nullptr stands for a control or
//   font that could not be made; a function handed it for a control or font does nothing
//   (readControlText yields an empty text).

using WindowHandle = void*;
using FontHandle = void*;

enum class MessageIcon { Exclamation, Information };

enum class ControlKind { StaticText, RadioButton, EditBox, PushButton };

struct FontSpec {
    int height;  // character height in logical units, as CreateFontA takes it
    int weight;  // 0 for the face's default, 300 light, 700 bold, 800 extra-bold
    bool italic;
};

// One child control of the main window; positions and sizes are pixels of its client area.
struct ControlSpec {
    int id;
    ControlKind kind;
    const char* className;  // the Win32 class: "STATIC", "BUTTON" or "EDIT"
    const char* text;
    uint32_t style;  // the Win32 window style bits
    int x;
    int y;
    int width;
    int height;
};

// One item of the menu bar: the popup it belongs to, its text (with '&' before the
// mnemonic) and its command id.
struct MenuItem {
    const char* popupTitle;
    const char* text;
    int commandId;
    bool checkable = false;  // shows a check mark, which only setMenuItemChecked changes
};

// The menu bar of the main window, built from `items` in order; a new popup begins
// wherever the popup title changes.
void buildMenuBar(WindowHandle mainWindow, const MenuItem* items, int itemCount);

// Sets or clears the check mark of the checkable menu item `commandId`. Choosing the item
// reports its id and leaves its mark alone, as a click on a radio button does.
void setMenuItemChecked(WindowHandle mainWindow, int commandId, bool checked);

// Creates a control; nullptr when it cannot be made.
WindowHandle createControl(WindowHandle mainWindow, const ControlSpec& look);
void destroyControl(WindowHandle control);

// A font of the face "Times New Roman"; nullptr when it cannot be made.
FontHandle createFont(const FontSpec& look);
void setControlFont(WindowHandle control, FontHandle font);
void destroyFont(FontHandle font);

// Sets a control's text. May be called from any thread: the change is carried out on the
// window thread, when it next takes events (also inside a modal box), and the caller
// waits until it has been.
void setControlText(WindowHandle control, const char* text);
// Copies at most `capacity` - 1 characters of the control's text and a NUL into `buffer`.
void readControlText(WindowHandle control, char* buffer, int capacity);

void setRadioChecked(WindowHandle mainWindow, int controlId, bool checked);
bool isRadioChecked(WindowHandle mainWindow, int controlId);

// A modal box with one OK button, owned by `owner`.
void showMessage(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);
// A modal Yes/No box with the exclamation icon, owned by `owner`; true for Yes.
bool askYesNo(WindowHandle owner, const char* text, const char* caption);

// The open dialog for one existing file, offering `path` (pathCapacity bytes) as its
// start. True with the chosen full path in `path`; false when cancelled or failed, with
// `path` in an unspecified state.
bool runOpenDialog(WindowHandle owner, char* path);

// Writes `line`, after the program's name, on the terminal the program was started from:
// standard error where a window program has one, nowhere where it has none (Windows).
void reportOnTerminal(const char* line);

// Asks the desktop to open the file with the program it uses for such files.
void openWithDesktop(const char* path);

// The full path of the program's own executable; false when it cannot be had in full.
bool executablePath(char* buffer, int capacity);

// Runs `procedure(argument)` on a new thread that nobody waits for. False when no thread
// could be started; `argument` then still belongs to the caller. Defined in shell/threads.cpp
// unless a backend replaces it.
bool startThread(uint32_t (*procedure)(void*), void* argument);
void sleepMilliseconds(int milliseconds);

// File > Exit: asks the main window to close, as its close box does.
void postCloseRequest(WindowHandle mainWindow);
// Destroys the main window, which ends the program.
void destroyMainWindow(WindowHandle mainWindow);

// A second folder for the help file, for when the program's own folder cannot be written:
// the user's own data folder, made if missing. Copies its full path, without a closing
// separator, into `buffer` (`capacity` bytes with the NUL). False when the platform has no
// such folder or it cannot be had or made.
bool fallbackHelpFolder(char* buffer, int capacity);
