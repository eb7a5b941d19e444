#pragma once

#include <QImage>
#include <QRect>

namespace testing {

// The text lines shown in a rectangle of a window's image: runs of rows with
// ink inside it. The rectangle is in logical pixels; the image may be scaled.
inline int inkedLines(const QImage& image, const QRect& logical) {
    const qreal ratio = image.devicePixelRatio();
    const QRect column(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                       QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
    int lines = 0;
    bool inLine = false;
    for (int y = column.top(); y <= column.bottom(); ++y) {
        bool ink = false;
        for (int x = column.left(); x <= column.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 160;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

} // namespace testing
