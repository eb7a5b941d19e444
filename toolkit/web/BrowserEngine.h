#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

namespace toolkit {

// What the browser module offers the program: a browser widget inside a
// window, which starts blank, and navigation by address (asynchronous: the
// page loads on its own after the call returns). The module is the only part
// of the program that links the browser engine; see BrowserModule.h.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A new, blank browser, a child of `parent`.
    virtual QWidget* createBrowser(QWidget* parent) = 0;
    // Loads `url` into a browser made by createBrowser().
    virtual void navigate(QWidget* browser, const QUrl& url) = 0;
};

} // namespace toolkit

#define MORVANE_BROWSER_ENGINE_IID "example.morvane.BrowserEngine/1"
Q_DECLARE_INTERFACE(toolkit::BrowserEngine, MORVANE_BROWSER_ENGINE_IID)
