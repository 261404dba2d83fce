/*
 * Compares the main window and its panels' controls with fixed expectations for class, text, style
 * bits and client-area rectangle, and checks the icon resource in the program file. Each expected
 * control is read through readControlLook. Before comparing, styleAsCreated undoes the style bits
 * the system changes after creation, and an edit border is judged from pixels on screen. Every
 * mismatch is reported through expect, and checking goes on after a failure, so one run lists
 * every difference.
 */
#include "checks.h"
#include "support/program_texts.h"
#include "scenario_support.h"

namespace {

// One row of expectations. The rectangle is compared exactly, so a one-pixel shift fails.
struct ExpectedControl {
    int id;
    const char* className;
    const char* text;
    DWORD style;
    RECT rect;  // left, top, right, bottom in the main window's client area
};

// An edit control takes WS_BORDER out of its style and draws the frame itself (Windows
// draws it as a sunken edge): seen on screen, its outermost pixels are dark.
bool hasDrawnBorder(HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    HDC screen = GetDC(nullptr);
    int dark = 0;
    int samples = 0;
    // Samples the left-most column, skipping three pixels at each end; a 40-pixel-high control
    // gives 34 samples, and every one of them must be dark.
    for (int y = rect.top + 3; y < rect.bottom - 3; ++y, ++samples) {
        const COLORREF colour = GetPixel(screen, rect.left, y);
        if (GetRValue(colour) < 170 && GetGValue(colour) < 170 && GetBValue(colour) < 170)
            ++dark;
    }
    ReleaseDC(nullptr, screen);
    // A control less than 7 pixels high gives no samples and counts as having no border.
    return samples > 0 && dark == samples;
}

// Style bits the system itself changes after creation: a radio button carries WS_TABSTOP
// while it is checked, and an edit control draws its WS_BORDER itself.
DWORD styleAsCreated(HWND control, const std::string& className, DWORD style)
{
    // Strips WS_TABSTOP from every BS_RADIOBUTTON, checked or not, so the expectations are written
    // without it.
    if (lstrcmpiA(className.c_str(), "Button") == 0 && (style & BS_TYPEMASK) == BS_RADIOBUTTON)
        return style & ~static_cast<DWORD>(WS_TABSTOP);
    // A border seen on screen is put back as WS_BORDER.
    if (lstrcmpiA(className.c_str(), "Edit") == 0 && hasDrawnBorder(control))
        return style | WS_BORDER;
    return style;
}

std::string rectText(const RECT& rect)
{
    // Gives "x,y widthxheight"; a rectangle from 50,180 to 580,330 reads "50,180 530x150".
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           "x" + std::to_string(rect.bottom - rect.top);
}

std::string styleText(DWORD style)
{
    char text[16];
    // "0x" and eight hex digits make 10 characters, which fit the 16-byte buffer with the
    // terminator.
    wsprintfA(text, "0x%08lX", style);
    return text;
}

void expectControlLooks(const RunningApp& app, const ExpectedControl* controls, int count, const std::string& what)
{
    for (int i = 0; i < count; ++i) {
        const ExpectedControl& expected = controls[i];
        const std::string name = what + ", control " + std::to_string(expected.id);
        ControlLook look;
        // A missing control skips the rest of its checks.
        if (!expect(readControlLook(app, expected.id, look), name + " exists"))
            continue;
        expect(lstrcmpiA(look.className.c_str(), expected.className) == 0,
               name + ": class " + look.className + ", expected " + expected.className);
        expectText(look.text, expected.text, name + ": text");
        const DWORD style = styleAsCreated(control(app, expected.id), look.className, look.style);
        // The failure message shows the style as read, before the adjustment in styleAsCreated.
        expect(style == expected.style,
               name + ": style " + styleText(look.style) + ", expected " + styleText(expected.style));
        expect(EqualRect(&look.rect, &expected.rect) != 0,
               name + ": at " + rectText(look.rect) + ", expected " + rectText(expected.rect));
    }
}

}  // namespace

void expectStartLooks(const RunningApp& app)
{
    RECT frame;
    GetWindowRect(app.window, &frame);
    // GetWindowRect gives screen coordinates, so the window must sit at exactly this screen
    // position.
    const RECT expectedFrame = {300, 100, 944, 625};
    expect(EqualRect(&frame, &expectedFrame) != 0,
           "the main window covers 300,100 644x525, it covers " + rectText(frame));
    // Passes when the style shares at least one bit with WS_OVERLAPPEDWINDOW.
    expect(static_cast<DWORD>(GetWindowLongA(app.window, GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
           "the main window has the overlapped window's frame");
    const ExpectedControl status[] = {{IDC_STATUS, "Static", startText, 0x50800001, {50, 180, 580, 330}}};
    expectControlLooks(app, status, 1, "at start");
    expect(panelControlsAre(app, false, false), "at start no panel is shown");
}

void expectSplitPanelLooks(const RunningApp& app)
{
    const ExpectedControl splitPanel[] = {
        {IDC_BY_COUNT, "Button", countRadioText, 0x50000004, {100, 30, 250, 50}},
        {IDC_BY_SIZE, "Button", sizeRadioText, 0x50000004, {100, 50, 250, 70}},
        {IDC_VALUE, "Edit", "", 0x50800000, {300, 30, 430, 70}},
        {IDC_START_SPLIT, "Button", startSplitText, 0x50800001, {250, 100, 400, 160}},
    };
    expectControlLooks(app, splitPanel, 4, "the Split panel");
    expect(isButtonChecked(app, IDC_BY_COUNT) && !isButtonChecked(app, IDC_BY_SIZE),
           "a new Split panel has \"Number of Parts\" selected");
}

void expectMergePanelLooks(const RunningApp& app)
{
    const ExpectedControl mergePanel[] = {
        {IDC_START_MERGE, "Button", startMergeText, 0x50800001, {250, 100, 420, 160}},
    };
    expectControlLooks(app, mergePanel, 1, "the Merge panel");
}

void expectIconResource(const std::string& executable)
{
    // The icon group's directory: a 6-byte header, then one 14-byte entry per image.
#pragma pack(push, 2)
    struct GroupEntry {
        // Two-byte packing keeps each entry at 14 bytes and puts the first entry right after the
        // 6-byte header.
        BYTE width, height, colourCount, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
        GroupEntry entries[1];
    };
#pragma pack(pop)
    // Loaded as a data file, so the program is not run; its resources are read straight from the
    // file.
    HMODULE module = LoadLibraryExA(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!expect(module != nullptr, "the program file can be read for its resources"))
        return;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(301), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (expect(found != nullptr, "the program carries the icon group 301")) {
        const auto* group = static_cast<const GroupHeader*>(LockResource(LoadResource(module, found)));
        // The pointer is checked for null before any field is read. Only the first entry is read,
        // and the count check limits the group to that one entry.
        expect(group != nullptr && group->count == 1 && group->entries[0].width == 32 &&
                   group->entries[0].height == 32 && group->entries[0].bitCount == 32,
               "the icon group 301 holds one 32 x 32 image in 32-bit colour");
    }
    // The resource memory belongs to the module, so the module is freed only after the check.
    FreeLibrary(module);
}
