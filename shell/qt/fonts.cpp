// Fonts: QFonts of the face "Times New Roman", sized by the em a cell height asks for.
#include "shell/layout.h"
#include "shell/qt/backend.h"

#include <QFont>
#include <QWidget>

FontHandle createFont(const FontSpec& look)
{
    auto* font = new QFont(QStringLiteral("Times New Roman"));
    font->setPixelSize(emPixelsForCellHeight(look.height));
    if (look.weight != 0)
        font->setWeight(static_cast<QFont::Weight>(look.weight));
    font->setItalic(look.italic);
    return font;
}

void setControlFont(WindowHandle control, FontHandle font)
{
    if (control != nullptr && font != nullptr)
        static_cast<QWidget*>(control)->setFont(*static_cast<QFont*>(font));
}

// Controls keep copies of their fonts, so a font may go while they stay.
void destroyFont(FontHandle font)
{
    delete static_cast<QFont*>(font);
}
