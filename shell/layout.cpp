/*
 * Holds the main window's look as constant data: menu entries tagged with their top-level menu,
 * control specs with their Win32 class, style bits and placement, the four fonts, and the
 * conversion from a font's cell height to its em in pixels.
 */
#include "shell/layout.h"

#include "shell/command_ids.h"

#include <cmath>

namespace {
// Win32 style bits of the controls.
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t SS_CENTER = 0x00000001;
constexpr uint32_t BS_RADIOBUTTON = 0x00000004;
// The default push button style, which both start buttons carry.
constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;

// Font units of the Times New Roman cell and em, see emPixelsForCellHeight.
constexpr double cellUnits = 1825 + 443;
// The em is smaller than the cell, so the em in pixels is the cell height scaled by 2048 / 2268.
constexpr double emUnits = 2048;
}  // namespace

// clang-format off
const MenuItem menuItems[] = {
    {"&File", "&Open", IDM_OPEN},          {"&File", "E&xit", IDM_EXIT},
    {"&Actions", "&Split", IDM_SPLIT},     {"&Actions", "&Merge", IDM_MERGE},
    {"&Actions", "Add &Recovery Data to Splits", IDM_RECOVERY, true},
    {"&Help", "H&ow To Use", IDM_HOWTO},   {"&Help", "&About", IDM_ABOUT},
};
// Derived from the array's size, so adding an entry needs no other change.
const int menuItemCount = sizeof menuItems / sizeof menuItems[0];

const ControlSpec statusTextSpec = {
    IDC_STATUS, ControlKind::StaticText, "STATIC",
    "No File currently open; Select File to open file.\nSelect help to know how to use the software",
    WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER, 50, 180, 530, 150};
const ControlSpec countRadioSpec = {IDC_BY_COUNT, ControlKind::RadioButton, "BUTTON", "Number of Parts",
                                    WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 100, 30, 150, 20};
const ControlSpec sizeRadioSpec = {IDC_BY_SIZE, ControlKind::RadioButton, "BUTTON", "Part Size in KBs",
                                   WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 100, 50, 150, 20};
const ControlSpec valueBoxSpec = {IDC_VALUE, ControlKind::EditBox, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                  300, 30, 130, 40};
const ControlSpec startSplitButtonSpec = {IDC_START_SPLIT, ControlKind::PushButton, "BUTTON", "Start Splitting",
                                          WS_CHILD | WS_VISIBLE | WS_BORDER | BS_DEFPUSHBUTTON, 250, 100, 150, 60};
// Placed at the split button's position, 20 wider.
const ControlSpec startMergeButtonSpec = {IDC_START_MERGE, ControlKind::PushButton, "BUTTON", "Start Merging",
                                          WS_CHILD | WS_VISIBLE | WS_BORDER | BS_DEFPUSHBUTTON, 250, 100, 170, 60};
// clang-format on

const FontSpec statusFont = {20, 300, false};
const FontSpec radioFont = {20, 700, false};
const FontSpec valueFont = {24, 0, true};
const FontSpec buttonFont = {24, 800, true};

int emPixelsForCellHeight(int cellHeight)
{
    // Rounds to the nearest pixel: 20 × 2048 / 2268 ≈ 18.06 gives 18, and 24 gives about 21.67, so
    // 22.
    return static_cast<int>(std::lround(cellHeight * emUnits / cellUnits));
}
