#include "toolkit/FontStandIns.h"

#include "picture/FontFaces.h"

#include <QFontDatabase>

namespace toolkit {

void installFontStandIns() {
    for (const picture::FaceStandIn& s : picture::faceStandIns())
        QFont::insertSubstitutions(s.face, s.families);
}

QFont standInFont(const QString& face) {
    QFont font;
    const picture::FaceStandIn* s = picture::findFaceStandIn(face);
    if (s && !QFontDatabase::hasFamily(face)) {
        font.setFamilies(s->families);
        font.setWeight(s->weight);
        font.setStretch(s->stretch);
    } else {
        font.setFamily(face);
    }
    return font;
}

} // namespace toolkit
