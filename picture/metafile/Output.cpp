/*
 * Builds the logical area a gradient record covers.
 */
#include "picture/metafile/Output.h"

#include "picture/metafile/Records.h"

namespace picture::metafile {

QPainterPath gradientShape(const QList<Output::Vertex>& c, quint32 mode) {
    QPainterPath shape;
    if (mode == U_GRADIENT_FILL_TRIANGLE) {
        shape.addPolygon(QPolygonF({c[0].at, c[1].at, c[2].at}));
        shape.closeSubpath();
    } else {
        // Rectangle modes need two corners, and triangles need three. normalized accepts corners
        // in either order.
        shape.addRect(QRectF(c[0].at, c[1].at).normalized());
    }
    return shape;
}

} // namespace picture::metafile
