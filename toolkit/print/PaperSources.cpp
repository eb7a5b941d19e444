#include "toolkit/print/PaperSources.h"

#include <QLibrary>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <memory>
#include <unistd.h>

// The choices of a driver option are only published through the driver
// description (PPD) API, which CUPS marks deprecated in favour of IPP
// attributes that have no paper-source keywords of the driver's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace toolkit {

namespace {

// libcups, with its encryption, Kerberos and service-discovery libraries, is
// loaded the first time a printer's paper sources are asked for, not at every
// start of the program. Qt's own CUPS support loads it at the same moment.
struct Cups {
    decltype(&cupsGetPPD) getPpd = nullptr;
    decltype(&ppdOpenFile) openFile = nullptr;
    decltype(&ppdClose) close = nullptr;
    decltype(&ppdFindOption) findOption = nullptr;

    bool usable() const { return getPpd && openFile && close && findOption; }
};

const Cups& cups() {
    static const Cups loaded = [] {
        QLibrary library(QStringLiteral("cups"), 2);
        Cups c;
        if (!library.load())
            return c;
        c.getPpd = reinterpret_cast<decltype(&cupsGetPPD)>(library.resolve("cupsGetPPD"));
        c.openFile = reinterpret_cast<decltype(&ppdOpenFile)>(library.resolve("ppdOpenFile"));
        c.close = reinterpret_cast<decltype(&ppdClose)>(library.resolve("ppdClose"));
        c.findOption = reinterpret_cast<decltype(&ppdFindOption)>(library.resolve("ppdFindOption"));
        return c;
    }();
    return loaded;
}

} // namespace

QList<PaperSource> paperSources(const QString& printer, QString* defaultKeyword) {
    QList<PaperSource> sources;
    const Cups& api = cups();
    if (printer.isEmpty() || !api.usable())
        return sources;
    const char* file = api.getPpd(printer.toUtf8().constData());
    if (!file)
        return sources;
    const QByteArray path(file);
    const std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(api.openFile(path.constData()),
                                                                 api.close);
    ::unlink(path.constData());
    if (!ppd)
        return sources;
    const ppd_option_t* slot = api.findOption(ppd.get(), kPaperSourceOption);
    if (!slot || slot->num_choices < 2)
        return sources;
    const bool utf8 = qstrcmp(ppd->lang_encoding, "UTF-8") == 0;
    for (int i = 0; i < slot->num_choices; ++i) {
        const ppd_choice_t& choice = slot->choices[i];
        const QString name =
            utf8 ? QString::fromUtf8(choice.text) : QString::fromLatin1(choice.text);
        sources.append({QString::fromLatin1(choice.choice),
                        name.isEmpty() ? QString::fromLatin1(choice.choice) : name});
    }
    if (defaultKeyword)
        *defaultKeyword = QString::fromLatin1(slot->defchoice);
    return sources;
}

} // namespace toolkit

#pragma GCC diagnostic pop
