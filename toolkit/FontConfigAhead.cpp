#include "toolkit/FontConfigAhead.h"

#include "picture/FontFaces.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace toolkit {

namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Asks the kernel to read a font file in the background.
void readAhead(const char* file) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

// What Qt asks fontconfig for a face it has not met yet: the families in
// order of preference, with their fallbacks (a sorted set).
void matchAhead(const QString& face) {
    QStringList families{face};
    if (const picture::FaceStandIn* s = picture::findFaceStandIn(face))
        families += s->families;
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    if (!pattern)
        return;
    for (const QString& family : families)
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetFree> sorted(
        FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted || sorted->nfont == 0)
        return;
    // The best match is the face the text is drawn in.
    FcChar8* file = nullptr;
    if (FcPatternGetString(sorted->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
        readAhead(reinterpret_cast<const char*>(file));
}

} // namespace

FontConfigAhead::FontConfigAhead(QStringList faces) {
    try {
        m_thread = std::jthread([faces = std::move(faces)] {
            FcInit();
            for (const QString& face : faces)
                matchAhead(face);
        });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration when it first needs it.
    }
}

void FontConfigAhead::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace toolkit
