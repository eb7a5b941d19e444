#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm3;
}

// The About window: product name, version, copyright line and links.
//
// Its parts keep the names of its description (Unit3.ui); the window's
// caption is "Form3". In the frame Bevel1:
//   Label1   "Morvane", the product name
//   Label2   "版本  1.0.2011.0323", the version; Label2Click opens the
//            promotional site with "/?id=Tessoly20110313". The text is the
//            window's own, as it always read: the program's version
//            (1.0.2011.223, CMake's project VERSION, which the package and
//            the AppStream data take) is not written into it.
//   Label7   the copyright line
//   Label4   the promotional site's address; Label4Click opens it with
//            "/?id=Tessoly20110313_click"
//   Label3   the contact e-mail address; Label3Click starts a message to it
//            ("mailto:")
//   Button1  "确定(&O)"; Button1Click closes (hides) the window
// Form1's AboutClick shows the window.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // When the labels, the frame and the button are made: at once, or when
    // the window first shows (a start that may never open it skips them).
    enum class Content { Now, OnFirstShow };

    explicit TForm3(QWidget* parent = nullptr, Content content = Content::Now);
    ~TForm3() override;

    // Makes the window's content if it is not made yet.
    void makeContent();
    bool hasContent() const { return ui != nullptr; }

    void setVisible(bool visible) override;

    void Button1Click();
    void Label4Click();
    void Label2Click();
    void Label3Click();

private:
    std::unique_ptr<Ui::TForm3> ui;
};

extern TForm3* Form3;
