#include "toolkit/fonts/FontStandIns.h"

#include "picture/FontFaces.h"
#include "toolkit/fonts/Logging.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

namespace toolkit {

namespace {

// Whether a face is installed under its own name. Qt answers through
// fontconfig's substitution rules each time it is asked (a third of the
// time it takes to build the main window went there), and every font change
// of a text element asks; the answer holds until the available fonts change.
bool installed(const QString& face) {
    auto* app = qGuiApp;
    if (!app)
        return QFontDatabase::hasFamily(face);
    static QHash<QString, bool> known;
    static QPointer<QGuiApplication> watched;
    if (watched != app) {
        known.clear();
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { known.clear(); });
        watched = app;
    }
    auto found = known.constFind(face);
    if (found == known.cend()) {
        found = known.insert(face, QFontDatabase::hasFamily(face));
        qCDebug(lcFonts) << "face" << face << (*found ? "installed" : "not installed");
    }
    return *found;
}

} // namespace

void installFontStandIns() {
    for (const picture::FaceStandIn& s : picture::faceStandIns())
        QFont::insertSubstitutions(s.face, s.families);
}

QFont standInFont(const QString& face) {
    QFont font;
    const picture::FaceStandIn* s = picture::findFaceStandIn(face);
    if (s && !installed(face)) {
        qCDebug(lcFonts) << "stand-in for" << face << ":" << s->families;
        font.setFamilies(s->families);
        font.setWeight(s->weight);
        font.setStretch(s->stretch);
    } else {
        font.setFamily(face);
    }
    return font;
}

} // namespace toolkit
