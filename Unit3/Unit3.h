#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TForm3;
}

// The About window: product name, version, copyright line and links.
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
