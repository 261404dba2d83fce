/*
 * Finds and operates the standard dialogs the tested program opens: message boxes and the file
 * open dialog. Dialogs are found by enumerating visible top-level windows of the dialog class
 * owned by the app's main window. A message box is told by its text static, and the open dialog by
 * its file name box and OK button. Answers go in as posted button clicks, and each wait polls
 * through waitUntil until a dialog appears or its window is destroyed. A message box's icon is
 * judged from screen pixels, so the box must be drawn and uncovered.
 */
#include "dialog_control.h"

#include "checks.h"

#include <vector>

namespace {

// Ids of the standard dialogs' controls.
constexpr int messageTextId = 0xFFFF;   // the static holding a message box's text
constexpr int fileNameComboId = 0x47C;  // cmb13, the file name box of Windows' dialog
constexpr int fileNameEditId = 0x480;   // edt1, the file name box of older and Wine's dialogs

// Carries the owner to match and gathers hits across the EnumWindows callbacks, passed in through
// the LPARAM.
struct OwnedSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK collectOwnedDialogs(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<OwnedSearch*>(parameter);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // Only visible dialog-class windows owned directly by the main window count; returning TRUE
    // keeps the enumeration going, so every match is gathered.
    if (lstrcmpA(className, "#32770") == 0 && GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> ownedDialogs(const RunningApp& app)
{
    OwnedSearch search = {app.window, {}};
    EnumWindows(collectOwnedDialogs, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool isMessageBox(HWND dialog)
{
    return GetDlgItem(dialog, messageTextId) != nullptr;
}

// The first edit control inside `window`, at any depth: the combo box of the file name
// holds it one or two levels down.
HWND editInside(HWND window)
{
    // Walks the siblings and recurses into each one depth first, so the first Edit in z-order at
    // any depth wins.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16] = {};
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Edit") == 0)
            return child;
        if (HWND inner = editInside(child))
            return inner;
    }
    return nullptr;
}

HWND fileNameBox(HWND dialog)
{
    // The combo id is tried first; if the combo exists but holds no edit, the result is null and
    // the edit id is not tried.
    if (HWND combo = GetDlgItem(dialog, fileNameComboId))
        return editInside(combo);
    return GetDlgItem(dialog, fileNameEditId);
}

bool hasVisibleButton(HWND box, int id)
{
    HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
}

BoxButtons buttonsOf(HWND box)
{
    const bool ok = hasVisibleButton(box, IDOK);
    const bool yes = hasVisibleButton(box, IDYES);
    const bool no = hasVisibleButton(box, IDNO);
    const bool cancel = hasVisibleButton(box, IDCANCEL);
    // Any mix other than exactly OK, or exactly Yes and No, gives Other; for example, OK with
    // Cancel gives Other.
    if (ok && !yes && !no && !cancel)
        return BoxButtons::Ok;
    if (yes && no && !ok && !cancel)
        return BoxButtons::YesNo;
    return BoxButtons::Other;
}

// Which of the two icons a box shows, judged by the colours on screen: the exclamation
// mark stands on a yellow triangle, the information sign on a blue disc.
BoxIcon iconOf(HWND box)
{
    HWND icon = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16] = {};
        GetClassNameA(child, className, sizeof className);
        // The first static whose style type is SS_ICON is taken as the icon.
        if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = child;
            break;
        }
    }
    if (icon == nullptr || !IsWindowVisible(icon))
        return BoxIcon::Unknown;
    RECT rect;
    GetWindowRect(icon, &rect);
    HDC screen = GetDC(nullptr);
    int yellow = 0;
    int blue = 0;
    // Samples every second pixel in both directions, so a 32 x 32 icon gives 16 x 16 = 256
    // samples.
    for (int y = rect.top; y < rect.bottom; y += 2) {
        for (int x = rect.left; x < rect.right; x += 2) {
            const COLORREF colour = GetPixel(screen, x, y);
            const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
            // A pixel counts as yellow when red and green are high and blue is low. It counts as
            // blue when blue is high, red is low and blue beats green. Other pixels count for
            // neither.
            if (r > 160 && g > 130 && b < 110)
                ++yellow;
            else if (b > 150 && r < 120 && b > g)
                ++blue;
        }
    }
    ReleaseDC(nullptr, screen);
    // A colour wins only with more than 10 samples and more than three times the other. For
    // example, 40 yellow against 12 blue gives Exclamation, while 40 against 14 gives Unknown.
    if (yellow > 10 && yellow > 3 * blue)
        return BoxIcon::Exclamation;
    if (blue > 10 && blue > 3 * yellow)
        return BoxIcon::Information;
    return BoxIcon::Unknown;
}

const char* iconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Exclamation:
        return "exclamation";
    case BoxIcon::Information:
        return "information";
    default:
        return "unknown";
    }
}

bool waitForOpenDialog(const RunningApp& app, HWND& dialog)
{
    return waitUntil([&] {
        for (HWND candidate : ownedDialogs(app)) {
            // A dialog is taken only if it is not a message box, holds a file name box and has an
            // OK button; it is stored in `dialog`.
            if (!isMessageBox(candidate) && fileNameBox(candidate) != nullptr && GetDlgItem(candidate, IDOK)) {
                dialog = candidate;
                return true;
            }
        }
        return false;
    });
}

void pressDialogButton(HWND dialog, int buttonId)
{
    // Posted rather than sent, so the caller does not wait on the dialog's handling. The lParam
    // carries the button's handle, as a real click's notification would.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
}

struct TitleSearch {
    const std::string* part;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<TitleSearch*>(parameter);
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    // Invisible windows and titles without the part are skipped. Titles are read into 512 bytes,
    // so a match beyond that length is not seen.
    if (!IsWindowVisible(window) || std::string(title).find(*search->part) == std::string::npos)
        return TRUE;
    search->found = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
}

}  // namespace

bool waitForMessageBox(const RunningApp& app, SeenMessageBox& seen, int timeoutMs)
{
    const bool appeared = waitUntil(
        [&] {
            for (HWND candidate : ownedDialogs(app)) {
                if (isMessageBox(candidate)) {
                    // The first owned message box is kept in `seen` for the reads that follow.
                    seen.box = candidate;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!appeared)
        return false;
    seen.caption = windowText(seen.box);
    seen.text = windowText(GetDlgItem(seen.box, messageTextId));
    seen.buttons = buttonsOf(seen.box);
    // The icon is judged from the screen, once the box has drawn it.
    waitUntil([&] { return (seen.icon = iconOf(seen.box)) != BoxIcon::Unknown; }, 3000);
    return true;
}

bool answerMessageBox(const SeenMessageBox& seen, int buttonId)
{
    pressDialogButton(seen.box, buttonId);
    // The box counts as answered only once its window is destroyed.
    return waitUntil([&] { return !IsWindow(seen.box); });
}

bool isMessageBoxOpen(const RunningApp& app)
{
    for (HWND candidate : ownedDialogs(app))
        if (isMessageBox(candidate))
            return true;
    return false;
}

bool expectMessageBox(const RunningApp& app, const std::string& caption, const std::string& text, BoxIcon icon,
                      const std::string& what)
{
    SeenMessageBox seen;
    if (!expect(waitForMessageBox(app, seen), what + ": a message box appears"))
        return false;
    bool passed = expectText(seen.caption, caption, what + ": caption");
    // Each check runs before the && so that every mismatch is reported, not only the first one.
    passed = expectText(seen.text, text, what + ": text") && passed;
    passed = expect(seen.buttons == BoxButtons::Ok, what + ": one OK button") && passed;
    passed = expect(seen.icon == icon, what + ": " + iconName(icon) + " icon, seen " + iconName(seen.icon)) && passed;
    // The box is answered with OK even when earlier checks failed, so it does not stay open for
    // later steps.
    passed = expect(answerMessageBox(seen, IDOK), what + ": the box closes with OK") && passed;
    return passed;
}

bool chooseInOpenDialog(const RunningApp& app, const std::string& path, bool cancel)
{
    postCommand(app, 101);  // File > Open
    HWND dialog = nullptr;
    if (!waitForOpenDialog(app, dialog))
        return false;
    setWindowText(fileNameBox(dialog), path);
    pressDialogButton(dialog, cancel ? IDCANCEL : IDOK);
    // True means only that the dialog closed, not that the program accepted the path.
    return waitUntil([&] { return !IsWindow(dialog); });
}

bool closeViewerOf(const std::string& fileName)
{
    TitleSearch search = {&fileName, nullptr};
    const bool appeared = waitUntil([&] {
        search.found = nullptr;
        EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    if (!appeared)
        return false;
    // Closes the first visible window whose title holds the file name, then waits for that window
    // to be destroyed.
    PostMessageA(search.found, WM_CLOSE, 0, 0);
    return waitUntil([&] { return !IsWindow(search.found); });
}
