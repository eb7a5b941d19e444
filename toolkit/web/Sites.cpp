/*
 * Holds the program's fixed site addresses in one shared instance that tests can replace, and
 * builds page links by appending paths to a base address.
 */
#include "toolkit/web/Sites.h"

namespace toolkit {

namespace {

Sites& sites() {
    static Sites s{
        QUrl(QStringLiteral("http://www.bing.com/")),
        QUrl(QStringLiteral("http://www.morvane.example")),
        QUrl(QStringLiteral("http://sites.morvane.example")),
        QStringLiteral("morvane@morvane.example"),
    };
    return s;
}

QUrl join(const QUrl& base, const QString& suffix) {
    QString text = base.toString(QUrl::StripTrailingSlash);
    return QUrl(text + suffix);
}

} // namespace

const Sites& Sites::current() {
    return sites();
}

void Sites::setForTesting(const Sites& replacement) {
    // Assigns over the shared instance, so references already taken from current() see the
    // replacement.
    sites() = replacement;
}

QUrl Sites::promotionPage(int number) const {
    return join(promotion, QStringLiteral("/ad/%1.php").arg(number));
}

QUrl Sites::timedPage() const {
    return join(directory, QStringLiteral("/?id=Tessoly20110313_run125"));
}

QString Sites::promotionAddress() const {
    return promotion.toString(QUrl::StripTrailingSlash);
}

QUrl Sites::siteLink() const {
    return join(promotion, QStringLiteral("/?id=Tessoly20110313_click"));
}

QUrl Sites::versionLink() const {
    return join(promotion, QStringLiteral("/?id=Tessoly20110313"));
}

QUrl Sites::contactLink() const {
    // The contact text is appended after the scheme as it is, without encoding.
    return QUrl(QStringLiteral("mailto:") + contact);
}

} // namespace toolkit
