#pragma once

#include "toolkit/elements/FontHolder.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

namespace toolkit {

// A borderless multi-line text column: word wrap, no scroll bars, opaque in
// the window colour, Tab moves the focus instead of being inserted, the
// selection shows only while it has the focus, and the caret's line stays in
// view. A right-click focuses it and opens its own popup menu, never the
// standard edit menu.
class Memo : public QPlainTextEdit, public FontHolder {
    Q_OBJECT
    Q_PROPERTY(QStringList lines READ lines WRITE setLines)
    Q_PROPERTY(QString fontFace READ fontFace WRITE setFontFace)
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)
    Q_PROPERTY(int fontCharset READ fontCharset WRITE setFontCharset)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(bool fontBold READ fontBold WRITE setFontBold)
    Q_PROPERTY(bool fontUnderline READ fontUnderline WRITE setFontUnderline)
public:
    explicit Memo(QWidget* parent = nullptr);

    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }

    // Puts the lines in one after another at the caret, each followed by a
    // line break; the caret stays after the last one.
    QStringList lines() const;
    void setLines(const QStringList& lines);

    // Draws the column as it shows onto `painter`, in the column's own
    // coordinates: its background and the lines in view at its scroll
    // position, laid out as on screen. The caret and the selection, marks of
    // the editing, are left out.
    void paintShown(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void fontChanged() override;

private:
    static constexpr int kSideMargin = 2;

    void drawFontFor(qreal scale);
    void keepCaretInView();
    void setSelectionShown(bool shown);

    QPointer<QMenu> m_popupMenu;
};

} // namespace toolkit
