#pragma once

#include <QWidget>
#include <memory>

class QTimer;
class StripController;

namespace Ui {
class TForm1;
}

namespace toolkit {
class FontDialog;
class PictureFileChooser;
class TextLabel;
class FontHolder;
} // namespace toolkit

// The main window: the disc label designer. Its handlers are the commands of
// the label's popup menus, the window's events and the two timers.
//
// The window's parts keep the names of its description (Unit1.ui), the
// automatic ones (N1, N3, N7) and the spellings "Buttom" and "Cricle"
// included; each handler is named after its part and event.
//
// The design panel Panel1 (450 x 450 at 23, 33) holds, bottom to top:
//   BackImage    the background picture (hidden at start)
//   Shape1       the dashed outer circle
//   ImageDVD     the "DVD" badge (hidden at start)
//   ImageCD      the "CD" badge (hidden at start)
//   ButtomWords  the bottom text, the date at start; its menu PopupMenuButtom
//   TitleWords   the title "CD标题"; its menu PopupMenuTitle
//   Shape2       the centre circle
//   ShapeLine    the divider line at x = 312 (hidden at start)
//   RightWords   the right text column; its menu PopupMenuRight
//   LeftWords    the left text column; its menu PopupMenuLeft
//
// PopupMenuMain, the menu of everything without a menu of its own:
//   ChangeTitleMenu_main   "更改顶部标题文字..."  ChangeTitleMenuClick
//                          asks for the title, centres it on x = 225
//   ChangeButtomMenu_main  "更改底部文字..."  ChangeButtomMenuClick
//                          asks for the bottom text, centres it on x = 225
//   ShowTitleMenu          "顶部标题文字"  ShowTitleMenuClick, shows/hides TitleWords
//   ShowButtomMenu         "底部文字"  ShowButtomMenuClick, shows/hides ButtomWords
//   ShowLeftMenu           "左边文字"  ShowLeftMenuClick, shows/hides LeftWords
//   ShowRightMenu          "右边文字"  ShowRightMenuClick, shows/hides RightWords
//   ShowOutCricleMenu      "外圈线"  ShowOutCricleMenuClick, shows/hides Shape1
//   ShowMenuLineMenu       "竖线"  ShowMenuLineMenuClick, shows/hides ShapeLine
//                          and sets the title's box (140, 169 / 104, 249)
//   BackImageMenu          "背景图片"  BackImageMenuClick, shows/hides BackImage
//   SelectBackImageMenu    "选择背景图片..."  SelectBackImageMenuClick
//                          loads a picture file into BackImage, shows it
//   MediaClass             "介质类型", the badge submenu (MediaGroup):
//     CDMenu               "CD"  CDMenuClick, shows ImageCD only
//     DVDMenu              "DVD"  DVDMenuClick, shows ImageDVD only
//     NotCDDVDMenu         "不显示"  NotCDDVDMenuClick, hides both badges
//   N1                     "页面设置..."  N1Click, the page-setup dialog
//                          (PrinterSetupDialog1)
//   print1                 "打印..."  print1Click, the print dialog
//                          (PrintDialog1), then prints the window
//   About                  "关于..."  AboutClick, shows the About window Form3
//   exit1                  "退出"  exit1Click, closes the window: the program ends
// PopupMenuTitle (TitleWords):
//   ChangeTitleMenu        "输入标题文字..."  ChangeTitleMenuClick, as above
//   N3                     "字体..."  N3Click, TitleWords' font (FontDialog1)
// PopupMenuButtom (ButtomWords):
//   ChangeButtomMenu       "修改底部文字..."  ChangeButtomMenuClick, as above
//   N7                     "字体..."  N7Click, ButtomWords' font (FontDialog1)
// PopupMenuLeft (LeftWords):
//   LeftFont               "字体..."  LeftFontClick, LeftWords' font (FontDialog1)
// PopupMenuRight (RightWords):
//   RightFont              "字体..."  RightFontClick, RightWords' font (FontDialog1)
//
// Keys: F10 opens PopupMenuMain; Shift+F10 and the Menu key the focused
// column's menu; Alt+T PopupMenuTitle and Alt+B PopupMenuButtom.
//
// Timer1, every 55 s: Timer1Timer, the strip's next page.
// Timer2, once after 125 s: Timer2Timer, the timed page in the web browser.
// FormShow (first showing): the date into ButtomWords, the window to the top
// of the screen, the strip started; FormResize and FormMouseMove dock the
// strip under the window.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Window events
    void FormShow();
    void FormResize();
    void FormMouseMove();

    // Show/hide commands
    void ShowTitleMenuClick();
    void ShowButtomMenuClick();
    void ShowLeftMenuClick();
    void ShowRightMenuClick();
    void ShowOutCricleMenuClick();
    void ShowMenuLineMenuClick();
    void BackImageMenuClick();
    void SelectBackImageMenuClick();

    // Media badge
    void CDMenuClick();
    void DVDMenuClick();
    void NotCDDVDMenuClick();

    // Texts and fonts
    void ChangeTitleMenuClick();
    void ChangeButtomMenuClick();
    void N3Click();
    void N7Click();
    void LeftFontClick();
    void RightFontClick();

    // Printing, About, exit
    void N1Click();
    void print1Click();
    void AboutClick();
    void exit1Click();

    // Timers
    void Timer1Timer();
    void Timer2Timer();

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    toolkit::FontDialog* FontDialog1 = nullptr;
    toolkit::PictureFileChooser* OpenPictureDialog1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectCommands();
    void connectKeyboardRoutes();
    void changeLabelText(toolkit::TextLabel* label, const QString& caption, const QString& prompt);
    void chooseFont(toolkit::FontHolder& element);

    std::unique_ptr<Ui::TForm1> ui;
    bool m_shown = false;
    StripController* m_strip = nullptr;
};

extern TForm1* Form1;
