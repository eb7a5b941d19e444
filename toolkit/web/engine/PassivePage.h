#pragma once

#include <QWebEnginePage>

// A page that shows what it is sent and nothing else: script dialogs are
// answered at once without showing (alert returns, confirm and the
// before-unload question say yes so that the next page is never held back,
// prompt is cancelled), file choosers choose nothing, and permission, full
// screen, protocol handler and file system requests are denied, password
// prompts cancelled, new windows refused. Console messages are dropped.
class PassivePage : public QWebEnginePage {
    Q_OBJECT
public:
    PassivePage(QWebEngineProfile* profile, QObject* parent);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
};
