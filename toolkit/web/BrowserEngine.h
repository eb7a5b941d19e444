#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

namespace toolkit {

// What one page of the strip may take before the engine ends it: its
// renderer is stopped and the view stays blank until the next navigation,
// which starts on a fresh renderer.
struct BrowserBounds {
    // A navigation that has not finished by then is stopped, and its
    // renderer must then answer as below.
    int loadMs = 15000;
    // A loaded page's renderer whose main thread keeps running is asked, at
    // most once a second, whether it still answers; one that has not
    // answered within this is ended.
    int answerMs = 5000;
    // The renderer's own memory (anonymous resident pages) while a page shows.
    qint64 rendererBytes = qint64(320) << 20;
    // A renderer holding more than this when the next page is asked for is
    // ended first, so that the new page starts on a fresh one.
    qint64 recycleBytes = qint64(128) << 20;
};

// What the browser module offers the program: a browser widget inside a
// window, which starts blank, and navigation by address (asynchronous: the
// page loads on its own after the call returns). The module is the only part
// of the program that links the browser engine; see BrowserModule.h.
//
// The browser is a passive display: it opens no window of its own (no
// script dialogs, file choosers, permission or password prompts, downloads,
// printing, full screen or new windows) and never takes the focus, and each
// page is held to the bounds above.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A new, blank browser, a child of `parent`.
    virtual QWidget* createBrowser(QWidget* parent) = 0;
    // Loads `url` into a browser made by createBrowser().
    virtual void navigate(QWidget* browser, const QUrl& url) = 0;
    // The bounds of the browsers made from now on (tests shorten them).
    virtual void setBounds(const BrowserBounds& bounds) = 0;
};

} // namespace toolkit

#define MORVANE_BROWSER_ENGINE_IID "example.morvane.BrowserEngine/2"
Q_DECLARE_INTERFACE(toolkit::BrowserEngine, MORVANE_BROWSER_ENGINE_IID)
