#pragma once
#include "shell/window_system.h"

// The look of the main window, as data that every backend draws from.

constexpr const char* mainWindowClass = "WindowsApp";
constexpr const char* mainWindowTitle = "Quorvanteline";
// Position and outer size of the main window, frame, caption and menu bar included.
constexpr int mainWindowX = 300;
constexpr int mainWindowY = 100;
constexpr int mainWindowWidth = 644;
constexpr int mainWindowHeight = 525;

extern const MenuItem menuItems[];
extern const int menuItemCount;

extern const ControlSpec statusTextSpec;
extern const ControlSpec countRadioSpec;
extern const ControlSpec sizeRadioSpec;
extern const ControlSpec valueBoxSpec;
extern const ControlSpec startSplitButtonSpec;
extern const ControlSpec startMergeButtonSpec;

extern const FontSpec statusFont;
extern const FontSpec radioFont;
extern const FontSpec valueFont;
extern const FontSpec buttonFont;

// The colours the Windows controls are drawn in, as 0xRRGGBB, for a toolkit that must
// paint them itself.
constexpr uint32_t windowColour = 0xFFFFFF;       // COLOR_WINDOW: the client area, the edit box
constexpr uint32_t controlFaceColour = 0xF0F0F0;  // COLOR_BTNFACE: behind static texts and radio buttons
constexpr uint32_t borderColour = 0x000000;       // the one-pixel line of WS_BORDER

// The pixel size of the em of a font asked for by its cell height, the height CreateFontA
// takes: from the top of the highest accent to the bottom of the lowest descender. Times
// New Roman, and Liberation Serif which shares its metrics, have a cell of 2268 font units
// (ascent 1825 + descent 443) on an em of 2048: 20 -> 18 px, 24 -> 22 px.
int emPixelsForCellHeight(int cellHeight);
