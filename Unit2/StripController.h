#pragma once

#include <QObject>
#include <QRect>

class QTimer;
class QUrl;
class QWidget;

// Everything that happens to the web strip (`Form2`), on behalf of the main
// window's handlers: the start-up (set-up, docking, probe, first page), the
// docking rule, the page rotation and the timed page. It keeps the page
// counter it is given and works on the strip through the `Form2` global; with
// no strip it does nothing.
class StripController : public QObject {
    Q_OBJECT
public:
    // `pageNumber` is the number of the page last asked for; it must outlive
    // the controller.
    StripController(int& pageNumber, QObject* parent = nullptr);

    // Borderless, docked under `mainWindow`, 448 x 60 with the browser at
    // (-20, 0, 468, 80); then, if the probe site answers, the strip is shown
    // with page 1 and the counter set to 0.
    void start(const QWidget& mainWindow);
    // The strip's top edge to the main window's outer bottom, its left edge
    // to the main window's left.
    void dock(const QWidget& mainWindow);
    // If the probe site answers, the next of the ten pages (after 10 comes 1);
    // otherwise nothing at all. It never shows the strip.
    void rotate();
    // Opens the timed page in the desktop's web browser and stops `timer`.
    void openTimedPage(QTimer& timer);

private:
    // The strip's browser, made the first time it is needed. Null when the
    // browser module cannot be loaded: the strip then stays as when offline.
    QWidget* browser();
    bool engineUnavailable() const;
    void navigate(QWidget* browser, const QUrl& url);

    int& m_page;
    QRect m_browserBounds;
};
