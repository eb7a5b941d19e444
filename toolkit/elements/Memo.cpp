#include "toolkit/elements/Memo.h"

#include "toolkit/fonts/BitmapStrikes.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace toolkit {

Memo::Memo(QWidget* parent)
    : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setBackgroundVisible(false);
    // Lines start at the column's top edge, as in the design's edit field;
    // the text keeps two pixels from the left and right edges.
    document()->setDocumentMargin(0);
    setViewportMargins(kSideMargin, 0, kSideMargin, 0);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Window, Qt::white); // the side margins around the text
    setPalette(p);
    viewport()->setAutoFillBackground(true);
    setAutoFillBackground(true);
    fontChanged();
    setSelectionShown(false);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &Memo::keepCaretInView);
}

QStringList Memo::lines() const {
    QStringList result = toPlainText().split(QLatin1Char('\n'));
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

void Memo::setLines(const QStringList& lines) {
    clear();
    QTextCursor cursor = textCursor();
    for (const QString& line : lines)
        cursor.insertText(line + QLatin1Char('\n'));
    setTextCursor(cursor);
    ensureCursorVisible();
    keepCaretInView();
}

void Memo::fontChanged() {
    setFont(fontRecord().toQFont());
    QPalette p = palette();
    p.setColor(QPalette::Text, fontRecord().color);
    setPalette(p);
    ensureCursorVisible();
}

// The document is laid out and drawn in the widget's font, from its face's
// bitmap strike where the face has one at the size drawn: the screen's, or
// the printer's when the window is rendered for printing.
void Memo::drawFontFor(qreal scale) {
    const QFont drawn = strikeFont(font(), scale);
    if (document()->defaultFont().styleStrategy() == drawn.styleStrategy())
        return;
    // The same lines stay in view.
    const int top = verticalScrollBar()->value();
    document()->setDefaultFont(drawn);
    verticalScrollBar()->setValue(top);
}

void Memo::changeEvent(QEvent* event) {
    // The widget's font has just become the document's: drawn on screen.
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        drawFontFor(devicePixelRatioF());
}

void Memo::paintEvent(QPaintEvent* event) {
    qreal scale = 1;
    {
        const QPainter probe(viewport());
        scale = probe.deviceTransform().m22();
    }
    drawFontFor(scale);
    QPlainTextEdit::paintEvent(event);
}

void Memo::paintShown(QPainter& painter) const {
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    const QWidget* view = viewport();
    const QRect shown(QPoint(0, 0), view->size());
    painter.save();
    painter.translate(view->pos());
    painter.setClipRect(shown, Qt::IntersectClip);
    if (view->autoFillBackground())
        painter.fillRect(shown, view->palette().brush(view->backgroundRole()));
    painter.setPen(palette().color(QPalette::Text));
    // From the first line in view down, as the column draws itself.
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        if (bounds.top() > shown.height())
            break;
        if (block.isVisible() && bounds.bottom() >= 0)
            block.layout()->draw(&painter, offset, {}, shown);
        offset.ry() += bounds.height();
    }
    painter.restore();
}

// Qt scrolls to the caret only where its line has a width of its own, which
// an empty line has only with a document margin; the caret's line is kept in
// view here, one line at a time.
void Memo::keepCaretInView() {
    QScrollBar* bar = verticalScrollBar();
    while (cursorRect().bottom() >= viewport()->height() && bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
    while (cursorRect().top() < 0 && bar->value() > bar->minimum())
        bar->setValue(bar->value() - 1);
}

void Memo::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    keepCaretInView();
}

void Memo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    keepCaretInView();
}

void Memo::contextMenuEvent(QContextMenuEvent* event) {
    // A hidden column keeps the focus when no other can take it, and the
    // Menu key would open its menu: that goes to the window instead.
    if (isHidden()) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (m_popupMenu)
        m_popupMenu->exec(event->globalPos());
    event->accept();
}

void Memo::focusInEvent(QFocusEvent* event) {
    setSelectionShown(true);
    QPlainTextEdit::focusInEvent(event);
}

void Memo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    setSelectionShown(false);
}

void Memo::setSelectionShown(bool shown) {
    QPalette p = palette();
    const QPalette standard = QPalette();
    p.setColor(QPalette::Highlight, shown ? standard.color(QPalette::Active, QPalette::Highlight)
                                          : p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText,
               shown ? standard.color(QPalette::Active, QPalette::HighlightedText)
                     : p.color(QPalette::Text));
    setPalette(p);
}

} // namespace toolkit
