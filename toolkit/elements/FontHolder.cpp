/*
 * Every setter but setFontCharset stores its part in the held record and then calls fontChanged(),
 * so the element shows the record as already updated.
 */
#include "toolkit/elements/FontHolder.h"

namespace toolkit {

void FontHolder::setFontRecord(const FontRecord& font) {
    m_font = font;
    fontChanged();
}

void FontHolder::setFontFace(const QString& face) {
    m_font.face = face;
    fontChanged();
}

void FontHolder::setFontHeight(int height) {
    m_font.height = height;
    fontChanged();
}

// There is no fontChanged() call here, so a charset change alone does not redraw.
void FontHolder::setFontCharset(int charset) {
    // Kept with the font; Qt picks the glyphs of each character itself.
    m_font.charset = charset;
}

void FontHolder::setFontColor(const QColor& color) {
    m_font.color = color;
    fontChanged();
}

void FontHolder::setFontBold(bool bold) {
    m_font.bold = bold;
    fontChanged();
}

void FontHolder::setFontUnderline(bool underline) {
    m_font.underline = underline;
    fontChanged();
}

} // namespace toolkit
