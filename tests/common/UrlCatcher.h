#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Receives what the program hands to the desktop to open, for the given URL
// schemes, while it exists.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes);
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }

private:
    QStringList m_schemes;
};
