#include "toolkit/elements/TextLabel.h"

#include "toolkit/fonts/BitmapStrikes.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace toolkit {

namespace {
constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextExpandTabs;
}

TextLabel::TextLabel(QWidget* parent)
    : GraphicElement(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    fontChanged();
}

QSize TextLabel::measure(const QString& text, const QFont& font) {
    // An empty text measures as one space, so the label keeps a line's height.
    const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
    return QFontMetrics(font).size(kTextFlags, measured);
}

void TextLabel::setText(const QString& text) {
    if (text == m_text)
        return; // the same text does not re-measure
    m_text = text;
    fitToText();
    update();
    // A screen reader names the label by its text.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    GraphicElement::mouseReleaseEvent(event);
}

void TextLabel::fontChanged() {
    setFont(fontRecord().toQFont());
    fitToText();
    update();
}

void TextLabel::fitToText() {
    resize(measure(m_text, font()));
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void TextLabel::paint(QPainter& painter) const {
    // On screen a face's bitmap strike draws the text where it has one at
    // this size; printed at the printer's resolution it is drawn in outlines.
    QFont drawn = strikeFont(font(), painter.deviceTransform().m22());
    // Qt puts the underline of a small face below the line's cell, where the
    // label's bounds cut it off; a one-line label draws it inside the cell.
    const bool underline = drawn.underline() && !m_text.contains(QLatin1Char('\n'));
    if (underline)
        drawn.setUnderline(false);
    painter.setFont(drawn);
    painter.setPen(fontRecord().color);
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    QRect bounds;
    painter.drawText(rect(), int(horizontal | Qt::AlignTop) | kTextFlags, m_text, &bounds);
    if (underline && !m_text.isEmpty()) {
        const QFontMetrics metrics(font());
        const int thickness = std::max(1, metrics.lineWidth());
        const int below = bounds.top() + metrics.ascent() + metrics.underlinePos();
        const int y = std::min(below, bounds.top() + metrics.height() - thickness);
        painter.fillRect(QRect(bounds.left(), y, bounds.width(), thickness), fontRecord().color);
    }
}

} // namespace toolkit
