#pragma once

#include "toolkit/fonts/FontRecord.h"

namespace toolkit {

// The font of a text element (a label or a text column), kept as the label
// keeps it and set whole or one part at a time. Every change that shows (all
// but the character set's) is handed to the element through fontChanged().
// The elements name these functions in their Q_PROPERTY lists, so that the
// window descriptions set the parts.
class FontHolder {
public:
    const FontRecord& fontRecord() const { return m_font; }
    void setFontRecord(const FontRecord& font);

    QString fontFace() const { return m_font.face; }
    void setFontFace(const QString& face);
    int fontHeight() const { return m_font.height; }
    void setFontHeight(int height);
    int fontCharset() const { return m_font.charset; }
    void setFontCharset(int charset);
    QColor fontColor() const { return m_font.color; }
    void setFontColor(const QColor& color);
    bool fontBold() const { return m_font.bold; }
    void setFontBold(bool bold);
    bool fontUnderline() const { return m_font.underline; }
    void setFontUnderline(bool underline);

protected:
    FontHolder() = default;
    ~FontHolder() = default;
    FontHolder(const FontHolder&) = delete;
    FontHolder& operator=(const FontHolder&) = delete;

    // Shows the font now held.
    virtual void fontChanged() = 0;

private:
    FontRecord m_font;
};

} // namespace toolkit
