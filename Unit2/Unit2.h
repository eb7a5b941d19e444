#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm2;
}

// The web strip: a window that holds the browser. It has no behaviour of its
// own; the main window's strip controller sets it up, docks it and sends it
// pages. The browser, `WebBrowser1`, comes from the browser module and is
// made the first time the strip is about to be shown; until then it is null.
// Its stored bounds are the window's "browserGeometry" property.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QWidget* WebBrowser1 = nullptr;

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;
