#pragma once

#include "picture/Picture.h"
#include "toolkit/elements/GraphicElement.h"

namespace toolkit {

// A picture element: drawn opaque, stretched to its bounds or at its natural
// size (auto-size makes the element as large as its picture). Icons always
// draw at their own size in the top-left corner.
class PictureElement : public GraphicElement {
    Q_OBJECT
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QString pictureResource READ pictureResource WRITE setPictureResource)
public:
    explicit PictureElement(QWidget* parent = nullptr);

    const picture::Picture& picture() const;
    void setPicture(const picture::Picture& picture);

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    // Shows a built-in picture (a resource path such as ":/morvane/background.jpg").
    // It is decoded when first needed: to size an auto-size element, to draw
    // it, or when picture() is asked for.
    QString pictureResource() const { return m_resource; }
    void setPictureResource(const QString& path);

    // Draws the picture onto `painter`, in the element's own coordinates. A
    // raster with more pixels than its place holds at `maxDotsPerInch` (the
    // design's 96 pixels to the inch; 0: no limit) is drawn reduced to that.
    void paint(QPainter& painter, int maxDotsPerInch = 0) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyAutoSize();

    // The built-in picture is decoded on first use; until then m_pending is set.
    mutable picture::Picture m_picture;
    mutable bool m_pending = false;
    bool m_stretch = false;
    bool m_autoSize = false;
    QString m_resource;
};

} // namespace toolkit
