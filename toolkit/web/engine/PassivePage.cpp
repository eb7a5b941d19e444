/*
 * Sets up a page that takes no part of its own: the constructor switches off the engine's window,
 * clipboard, full screen, focus, plugin, PDF and drop features and ties each request signal to a
 * handler that denies, rejects or empties it on the spot, while the overridden callbacks answer
 * the engine's questions with fixed values and show nothing. No state is kept between calls.
 */
#include "PassivePage.h"

#include <QAuthenticator>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

PassivePage::PassivePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Media waits for a user gesture before it plays, so a page cannot start sound by itself.
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                // Each feature is denied for every origin as soon as it is asked for, so no
                // request is left pending.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    // An authenticator left empty cancels the request; the page shows the
    // server's own answer.
    connect(
        this, &QWebEnginePage::authenticationRequired, this,
        [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); },
        Qt::DirectConnection);
    // Same as the server's prompt: the direct connection fills the authenticator before the
    // emission returns to the engine.
    connect(
        this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [](const QUrl&, QAuthenticator* authenticator, const QString&) {
            *authenticator = QAuthenticator();
        },
        Qt::DirectConnection);
    // Each request is rejected before its handler returns.
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

QWebEnginePage* PassivePage::createWindow(WebWindowType) {
    // Returning no page leaves links and scripts that want a new window where they are.
    return nullptr;
}

QStringList PassivePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    // An empty list ends the chooser as if cancelled.
    return {};
}

void PassivePage::javaScriptAlert(const QUrl&, const QString&) {}

bool PassivePage::javaScriptConfirm(const QUrl&, const QString&) {
    return true;
}

bool PassivePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void PassivePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&) {}
