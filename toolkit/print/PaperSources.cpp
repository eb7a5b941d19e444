/*
 * Lists the choices of a printer's paper-source option as keyword and display-name pairs, read
 * from the printer's PPD. cupsGetPPD fetches the description into a local file, which is opened
 * and then unlinked straight away. The result is empty when the printer name is empty, the PPD API
 * is missing, no description comes back, or the option has fewer than two choices.
 */
#include "toolkit/print/PaperSources.h"

#include "toolkit/print/CupsLibrary.h"

#include <memory>
#include <unistd.h>

// The driver description (PPD) API is deprecated; see CupsLibrary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace toolkit {

QList<PaperSource> paperSources(const QString& printer, QString* defaultKeyword) {
    QList<PaperSource> sources;
    const CupsLibrary& api = CupsLibrary::instance();
    if (printer.isEmpty() || !api.ppdUsable())
        return sources;
    const char* file = api.getPpd(printer.toUtf8().constData());
    if (!file)
        return sources;
    const QByteArray path(file);
    // ppdClose is the deleter here, so the description is closed on every return below.
    const std::unique_ptr<ppd_file_t, void (*)(ppd_file_t*)> ppd(api.openPpd(path.constData()),
                                                                 api.closePpd);
    ::unlink(path.constData());
    if (!ppd)
        return sources;
    const ppd_option_t* slot = api.findPpdOption(ppd.get(), kPaperSourceOption);
    // A slot with a single choice leaves nothing to pick, so it yields an empty list.
    if (!slot || slot->num_choices < 2)
        return sources;
    // Choice texts are decoded as UTF-8 only when the PPD declares that encoding; otherwise they
    // are decoded as Latin-1.
    const bool utf8 = qstrcmp(ppd->lang_encoding, "UTF-8") == 0;
    for (int i = 0; i < slot->num_choices; ++i) {
        const ppd_choice_t& choice = slot->choices[i];
        const QString name =
            utf8 ? QString::fromUtf8(choice.text) : QString::fromLatin1(choice.text);
        // The display name falls back to the keyword when the choice has no text.
        sources.append({QString::fromLatin1(choice.choice),
                        name.isEmpty() ? QString::fromLatin1(choice.choice) : name});
    }
    // defaultKeyword is written only on this path, so it stays untouched whenever an empty list is
    // returned.
    if (defaultKeyword)
        *defaultKeyword = QString::fromLatin1(slot->defchoice);
    return sources;
}

} // namespace toolkit

#pragma GCC diagnostic pop
