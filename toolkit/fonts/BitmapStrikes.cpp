/*
 * Finds out through fontconfig and FreeType which bitmap-strike pixel sizes the face behind a
 * QFont has, and uses that to choose between unantialiased strike drawing and antialiased
 * outlines. hasBitmapStrike locates the face's file with findFace and reads its strike sizes with
 * strikesIn. It caches the list per family and style until Qt reports a font database change.
 * strikeFont asks only when the scaled size is a whole pixel count.
 */
#include "toolkit/fonts/BitmapStrikes.h"

#include "toolkit/fonts/Logging.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <memory>

namespace toolkit {

namespace {

const FcChar8* utf8(const QByteArray& text) {
    return reinterpret_cast<const FcChar8*>(text.constData());
}

// The font file (and face index in it) of a family and style, as fontconfig
// lists them; the family's first face where none has that style name.
bool findFace(const QString& family, const QString& style, QByteArray& file, int& index) {
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    &FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, nullptr), &FcObjectSetDestroy);
    if (!pattern || !objects)
        return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, utf8(family.toUtf8()));
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> faces(
        FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    if (!faces || faces->nfont == 0)
        return false;
    // The first listed face is the fallback when no face's style names include the wanted style;
    // otherwise the last matching face wins, since the loop keeps going.
    FcPattern* chosen = faces->fonts[0];
    const QByteArray wanted = style.toUtf8();
    for (int i = 0; i < faces->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(faces->fonts[i], FC_STYLE, n, &name) == FcResultMatch;
             ++n) {
            if (wanted == reinterpret_cast<const char*>(name))
                chosen = faces->fonts[i];
        }
    }
    FcChar8* path = nullptr;
    if (FcPatternGetString(chosen, FC_FILE, 0, &path) != FcResultMatch)
        return false;
    file = reinterpret_cast<const char*>(path);
    index = 0;
    // The index stays 0 when the pattern carries none.
    FcPatternGetInteger(chosen, FC_INDEX, 0, &index);
    return true;
}

// The pixel sizes of the bitmap strikes in a face, as FreeType reads them.
QList<int> strikesIn(const QByteArray& file, int index) {
    QList<int> sizes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return sizes;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.constData(), index, &face) == 0) {
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            sizes.append(int((face->available_sizes[i].y_ppem + 32) >> 6));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return sizes;
}

} // namespace

bool hasBitmapStrike(const QFont& font, int pixelSize) {
    const QFontInfo info(font);
    const QString key = info.family() + QLatin1Char('\n') + info.styleName();
    // The answers hold until the available fonts change: a face installed or
    // removed since may be another file under the same name.
    static QHash<QString, QList<int>> known;
    static QPointer<QGuiApplication> watched;
    // The first application object, or a new one, clears the cache and hooks its font database
    // signal; the QPointer notices when the watched one is gone.
    if (auto* app = qGuiApp; app && watched != app) {
        known.clear();
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { known.clear(); });
        watched = app;
    }
    auto found = known.constFind(key);
    if (found == known.cend()) {
        QByteArray file;
        int index = 0;
        QList<int> sizes;
        if (findFace(info.family(), info.styleName(), file, index)) {
            sizes = strikesIn(file, index);
            qCDebug(lcFonts) << "bitmap strikes of" << info.family() << info.styleName() << "in"
                             << file << ":" << sizes;
        } else {
            qCDebug(lcFonts) << "no font file found for" << info.family() << info.styleName();
        }
        // A face with no file found is cached with an empty list, so it is looked up only once and
        // reports no strike.
        found = known.insert(key, sizes);
    }
    return found->contains(pixelSize);
}

QFont strikeFont(QFont font, qreal scale) {
    const int logical = font.pixelSize();
    const qreal drawn = logical * scale;
    const int whole = int(std::lround(drawn));
    // E.g. 12 pixels at scale 1.25 draws 15.0, so a 15-pixel strike is used; at scale 1.1 it is
    // 13.2 and outlines are drawn. A font sized in points has pixelSize() -1 and never takes a
    // strike.
    const bool strike =
        logical > 0 && std::abs(drawn - whole) < 0.01 && hasBitmapStrike(font, whole);
    const auto strategy = font.styleStrategy();
    // Only the NoAntialias bit changes; the rest of the strategy is kept.
    font.setStyleStrategy(strike ? QFont::StyleStrategy(strategy | QFont::NoAntialias)
                                 : QFont::StyleStrategy(strategy & ~QFont::NoAntialias));
    return font;
}

} // namespace toolkit
