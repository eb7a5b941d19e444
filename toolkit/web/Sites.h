#pragma once

#include <QString>
#include <QUrl>

namespace toolkit {

// Every web address the program uses, all in one place: the probe site (a
// public search engine's home page, only ever connected to), the product's
// promotional site and its site directory, and the contact address; the
// strip's pages, the timed page and the About window's links are made from
// them here.
struct Sites {
    QUrl probe;
    QUrl promotion;
    QUrl directory;
    QString contact;

    static const Sites& current();
    // Points the program at other hosts (tests use a server on 127.0.0.1);
    // every address below follows.
    static void setForTesting(const Sites& sites);

    // The strip: "/ad/<n>.php" on the promotional site.
    QUrl promotionPage(int number) const;
    // Opened once in the desktop's browser, 125 s after start.
    QUrl timedPage() const;

    // The About window: the promotional site's address as it shows it
    // (scheme and host, no path), and its three links: the site address
    // (`Label4`), the version text (`Label2`) and the e-mail address (`Label3`).
    QString promotionAddress() const;
    QUrl siteLink() const;
    QUrl versionLink() const;
    QUrl contactLink() const;
};

} // namespace toolkit
