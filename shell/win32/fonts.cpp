// Fonts: GDI fonts of the face "Times New Roman", made from a cell height.
#include "shell/win32/backend.h"

namespace {

HFONT asFont(FontHandle handle)
{
    return static_cast<HFONT>(handle);
}

}  // namespace

FontHandle createFont(const FontSpec& look)
{
    return CreateFontA(look.height, 0, 0, 0, look.weight, look.italic ? TRUE : FALSE, 0, 0, 0, 0, 0, 0, 0,
                       "Times New Roman");
}

void setControlFont(WindowHandle control, FontHandle font)
{
    SendMessageA(asWindow(control), WM_SETFONT, reinterpret_cast<WPARAM>(asFont(font)), 0);
}

void destroyFont(FontHandle font)
{
    DeleteObject(asFont(font));
}
