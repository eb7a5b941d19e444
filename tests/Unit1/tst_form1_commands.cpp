/*
 * Drives the commands of the main form's popup menus the way a user would, through clicks and keys
 * sent to the window, triggered actions and the modal dialogs those actions open. Each test
 * function gets its own shown form from init and loses it in cleanup, so hidden elements or
 * changed fonts never carry into the next test. Modal dialogs are answered by a handler registered
 * with whenModal before the triggering action runs, because the trigger does not return until the
 * dialog ends. Handlers store what they saw in captured locals, which are checked after the
 * trigger returns. Menus are caught the same way, through whenPopup or aboutToShow, recorded by
 * object name and closed at once.
 */
#include "Unit1/Unit1.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/InkedLines.h"
#include "common/ModalDriver.h"
#include "common/TestMain.h"
#include "toolkit/dialogs/FontDialog.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/TextLabel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <memory>

// The commands of the main window's popup menus, driven as a user would.
class TestForm1Commands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuStructure_data();
    void menuStructure();
    void rightClickRouting_data();
    void rightClickRouting();
    void keysOpenMenus_data();
    void keysOpenMenus();
    void elementsAsScreenReadersSeeThem_data();
    void elementsAsScreenReadersSeeThem();
    void labelNameFollowsItsText();
    void showHideCommandsFlipElementAndMark_data();
    void showHideCommandsFlipElementAndMark();
    void mediaRadioSequence();
    void dividerSetsTitleBox();
    void textCommandCentresNewText_data();
    void textCommandCentresNewText();
    void cancelAfterDividerCentresOnTheBox();
    void hiddenBottomTextChangedAndCentredWhileHidden();
    void inputBoxLimitsTo255Characters();
    void fontCommandOpensOnElementFontAndAppliesOk();
    void fontCommandCancelChangesNothing();
    void fontDialogWritesBackTheFace_data();
    void fontDialogWritesBackTheFace();
    void memoFontKeepsRectangle();
    void fontDialogKeysEndTheWholeDialog_data();
    void fontDialogKeysEndTheWholeDialog();
    void fontDialogOpensOnTheFaceList_data();
    void fontDialogOpensOnTheFaceList();
    void faceChangeKeepsOrStraightensTheStyle_data();
    void faceChangeKeepsOrStraightensTheStyle();
    void lighterStyleOfTheTitleTakesEffect();
    void dialogOpensOnASlantedFontAsItIs();
    void typedTextSurvivesHidingTheColumn();

private:
    // Looks up a child of the current form by type and object name; usable only between init and
    // cleanup, while m_form is set.
    template <typename T> T* get(const QString& name) const {
        return testing::child<T>(m_form, name);
    }
    QAction* action(const QString& name) const { return get<QAction>(name); }
    // Takes a Latin-1 name so callers can pass plain literals.
    toolkit::TextLabel* label(const char* name) const {
        return get<toolkit::TextLabel>(QString::fromLatin1(name));
    }
    // Right-clicks at a point of the window's client area through the window
    // system path and returns the name of the menu that opened.
    QString menuOpenedAt(QPoint clientPos);
    // Answers the next input box with `text` (or cancels it).
    void answerInputBox(const QString& text, bool ok, QString* caption = nullptr,
                        QString* prompt = nullptr, QString* start = nullptr);

    // Owns the forms; create in init and destroy in cleanup bracket every test function.
    testing::Forms m_forms;
    // Borrowed from m_forms and null outside a test function.
    TForm1* m_form = nullptr;
};

// Runs before each test function: builds only the main form, shows it and waits until its window
// is exposed, since clicks, keys and grabs sent to an unexposed window would be lost.
void TestForm1Commands::init() {
    m_forms.create(testing::Forms::OnlyForm1);
    m_form = m_forms.form1();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

// Runs after each test function; clearing the pointer means nothing left over can reach the
// destroyed form through it.
void TestForm1Commands::cleanup() {
    m_forms.destroy();
    m_form = nullptr;
}

// The handler is registered before the click so the popup is caught however quickly it opens.
QString TestForm1Commands::menuOpenedAt(QPoint clientPos) {
    QString opened;
    testing::whenPopup([&](QWidget* popup) {
        opened = popup->objectName();
        popup->close();
    });
    // Press and release go to the QWindow, not to a widget, so the window's own routing picks the
    // child under the point, which is what the callers check.
    QWindow* window = m_form->windowHandle();
    QTest::mousePress(window, Qt::RightButton, {}, clientPos);
    QTest::mouseRelease(window, Qt::RightButton, {}, clientPos);
    (void)QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000);
    (void)QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
    // An empty result means no popup opened within the five-second wait; the second wait keeps the
    // next step from starting while a popup still grabs the mouse.
    return opened;
}

// Must be called before the command that opens the box, because the command runs the box modally
// and does not return until it is answered. The optional pointers receive the caption, the prompt
// label and the starting text as the box showed them; the lambda copies the pointers, so the
// caller's strings must outlive the trigger.
void TestForm1Commands::answerInputBox(const QString& text, bool ok, QString* caption,
                                       QString* prompt, QString* start) {
    testing::whenModal([=](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        // A failing check here leaves only the lambda, so nothing below runs and this handler
        // neither accepts nor rejects the box.
        QVERIFY(dialog);
        if (caption)
            *caption = dialog->windowTitle();
        if (prompt)
            *prompt = dialog->labelText();
        if (start)
            *start = dialog->textValue();
        // OK replaces the field's text before accepting, so the command reads `text`; cancel
        // rejects with the field as it opened.
        if (ok) {
            dialog->setTextValue(text);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Each row lists a menu's entries in order as name|caption|flags, with "-" for a separator; for
// example "cx" is a checkable entry that starts checked and "c" one that starts unchecked.
void TestForm1Commands::menuStructure_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items"); // name|caption|flags  (c = checkable, x = checked)
    QTest::newRow("PopupMenuMain") << "PopupMenuMain"
                                   << QStringList{"ChangeTitleMenu_main|更改顶部标题文字...|",
                                                  "ChangeButtomMenu_main|更改底部文字...|",
                                                  "ShowTitleMenu|顶部标题文字|cx",
                                                  "ShowButtomMenu|底部文字|cx",
                                                  "ShowLeftMenu|左边文字|cx",
                                                  "ShowRightMenu|右边文字|cx",
                                                  "-",
                                                  "ShowOutCricleMenu|外圈线|cx",
                                                  "ShowMenuLineMenu|竖线|c",
                                                  "BackImageMenu|背景图片|c",
                                                  "SelectBackImageMenu|选择背景图片...|",
                                                  "MediaClass|介质类型|",
                                                  "-",
                                                  "N1|页面设置...|",
                                                  "print1|打印...|",
                                                  "-",
                                                  "About|关于...|",
                                                  "exit1|退出|"};
    // The media submenu starts with only its third entry checked.
    QTest::newRow("MediaClass") << "MediaClass"
                                << QStringList{"CDMenu|CD|c", "DVDMenu|DVD|c",
                                               "NotCDDVDMenu|不显示|cx"};
    QTest::newRow("PopupMenuTitle")
        << "PopupMenuTitle" << QStringList{"ChangeTitleMenu|输入标题文字...|", "N3|字体...|"};
    QTest::newRow("PopupMenuButtom")
        << "PopupMenuButtom" << QStringList{"ChangeButtomMenu|修改底部文字...|", "N7|字体...|"};
    QTest::newRow("PopupMenuLeft") << "PopupMenuLeft" << QStringList{"LeftFont|字体...|"};
    QTest::newRow("PopupMenuRight") << "PopupMenuRight" << QStringList{"RightFont|字体...|"};
}

// Rebuilds the same name|caption|flags strings from the live menu, so one QCOMPARE shows every
// difference at once.
void TestForm1Commands::menuStructure() {
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    QStringList actual;
    for (QAction* a : get<QMenu>(menu)->actions()) {
        if (a->isSeparator()) {
            actual << QStringLiteral("-");
            continue;
        }
        // A submenu entry is named by its submenu, which is how the media entry appears as
        // MediaClass.
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        QString flags;
        if (a->isCheckable())
            flags += QLatin1Char('c');
        if (a->isChecked())
            flags += QLatin1Char('x');
        // Every entry must be enabled and must carry no shortcut.
        QVERIFY(a->isEnabled());
        QVERIFY(a->shortcut().isEmpty());
        actual << QStringLiteral("%1|%2|%3").arg(name, a->text(), flags);
    }
    QCOMPARE(actual, items);
}

// Points are in panel coordinates; the test adds the panel's offset of 23,33 in the client area.
// The title point 176+5, 45+20 is 181,65.
void TestForm1Commands::rightClickRouting_data() {
    QTest::addColumn<QStringList>("hide");
    QTest::addColumn<QPoint>("panelPos"); // in panel coordinates
    QTest::addColumn<QString>("menu");
    const QPoint title = QPoint(176 + 5, 45 + 20);
    QTest::newRow("title") << QStringList{} << title << "PopupMenuTitle";
    QTest::newRow("bottom text") << QStringList{} << QPoint(205, 396) << "PopupMenuButtom";
    QTest::newRow("left column") << QStringList{} << QPoint(80, 200) << "PopupMenuLeft";
    QTest::newRow("right column") << QStringList{} << QPoint(350, 200) << "PopupMenuRight";
    QTest::newRow("centre circle") << QStringList{} << QPoint(225, 225) << "PopupMenuMain";
    QTest::newRow("bare panel inside the disc")
        << QStringList{} << QPoint(225, 150) << "PopupMenuMain";
    QTest::newRow("panel corner") << QStringList{} << QPoint(3, 3) << "PopupMenuMain";
    // Negative panel coordinates, here -10,-10 becoming 13,23 in the client area, land in the
    // window margin outside the panel.
    QTest::newRow("window margin") << QStringList{} << QPoint(-10, -10) << "PopupMenuMain";
    // A hidden element lets the click fall through to the main menu.
    QTest::newRow("hidden title's place") << QStringList{"TitleWords"} << title << "PopupMenuMain";
    QTest::newRow("hidden column's place")
        << QStringList{"LeftWords"} << QPoint(80, 200) << "PopupMenuMain";
    QTest::newRow("badge") << QStringList{} << QPoint(200, 430) << "PopupMenuMain";
}

void TestForm1Commands::rightClickRouting() {
    QFETCH(QStringList, hide);
    QFETCH(QPoint, panelPos);
    QFETCH(QString, menu);
    // The badge row first runs the CD command so the CD badge is shown where the click lands;
    // clicking a shown badge still opens the main menu.
    if (QString(QTest::currentDataTag()) == QLatin1String("badge"))
        m_form->CDMenuClick();
    for (const QString& name : hide)
        get<QWidget>(name)->hide();
    // Panel coordinates become client coordinates by adding 23,33, so the centre circle's 225,225
    // is clicked at 248,258.
    QCOMPARE(menuOpenedAt(panelPos + QPoint(23, 33)), menu);
    // The column took the window's focus. (Offscreen, the window may not be
    // active again yet when the menu has closed: the application's focus
    // widget can still be none then.)
    if (menu == QLatin1String("PopupMenuLeft") || menu == QLatin1String("PopupMenuRight"))
        QCOMPARE(m_form->focusWidget(), get<QWidget>(menu == QLatin1String("PopupMenuLeft")
                                                         ? QStringLiteral("LeftWords")
                                                         : QStringLiteral("RightWords")));
}

// Keys travel through the table as the int from toCombined and are rebuilt with fromCombined; an
// empty menu means no menu may open.
void TestForm1Commands::keysOpenMenus_data() {
    QTest::addColumn<QStringList>("hide");
    QTest::addColumn<QString>("focus"); // the column given the focus first, if any
    QTest::addColumn<int>("combined");  // the key with its modifiers
    QTest::addColumn<QString>("menu");  // empty: none opens
    const QStringList none;
    const QStringList columns{"LeftWords", "RightWords"};
    const int f10 = Qt::Key_F10;
    // toCombined folds the modifier bits into the key code, so a shifted or Alt key is one int.
    const int shiftF10 = (Qt::SHIFT | Qt::Key_F10).toCombined();
    const int altT = (Qt::ALT | Qt::Key_T).toCombined();
    const int altB = (Qt::ALT | Qt::Key_B).toCombined();
    QTest::newRow("F10 in a column") << none << "RightWords" << f10 << "PopupMenuMain";
    QTest::newRow("F10, no column") << columns << "" << f10 << "PopupMenuMain";
    QTest::newRow("Shift+F10 in the right column")
        << none << "RightWords" << shiftF10 << "PopupMenuRight";
    QTest::newRow("Shift+F10 in the left column")
        << none << "LeftWords" << shiftF10 << "PopupMenuLeft";
    QTest::newRow("Shift+F10, no column") << columns << "" << shiftF10 << "PopupMenuMain";
    QTest::newRow("Alt+T") << none << "LeftWords" << altT << "PopupMenuTitle";
    QTest::newRow("Alt+B") << none << "RightWords" << altB << "PopupMenuButtom";
    // With the element hidden, its key opens nothing, as a click on its place opens the main menu
    // instead.
    QTest::newRow("Alt+T, title hidden") << QStringList{"TitleWords"} << "" << altT << "";
    QTest::newRow("Alt+B, bottom text hidden")
        << QStringList{"ButtomWords"} << "RightWords" << altB << "";
}

// Every menu opens from the keyboard, and the elements that never take the
// focus still do not.
void TestForm1Commands::keysOpenMenus() {
    QFETCH(QStringList, hide);
    QFETCH(QString, focus);
    QFETCH(int, combined);
    QFETCH(QString, menu);
    const QKeyCombination key = QKeyCombination::fromCombined(combined);
    for (const QString& name : hide)
        get<QWidget>(name)->hide();
    // The window must be active before keys sent to its QWindow reach the focus widget.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    if (!focus.isEmpty()) {
        // Focus is given as a keyboard user would give it; QTRY waits because the focus change can
        // land only after events are processed.
        get<QWidget>(focus)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), get<QWidget>(focus));
    }
    // A menu opened by a key closes as soon as it shows.
    QString opened;
    QPoint at;
    // guard is the context of every connection made below; when it is destroyed at the end of this
    // function, the lambdas, which refer to this function's locals, are disconnected.
    QObject guard;
    for (QMenu* m : m_form->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, &guard, [&, m] {
            opened = m->objectName();
            // Closing is deferred by a zero timer because the menu is still being shown inside
            // aboutToShow; by the time the timer fires the menu has been placed, so its position
            // can be read.
            QTimer::singleShot(0, &guard, [&, m] {
                at = m->pos();
                m->close();
            });
        });
    // The key goes to the window handle so it passes through the window's key routing rather than
    // straight into a widget.
    QTest::keyClick(m_form->windowHandle(), key.key(), key.keyboardModifiers());
    // Waits until the menu has closed, so the focus and position checks below see the settled
    // state.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(opened, menu);
    // Only plain F10 opening the main menu has its position checked: the menu must open at
    // Panel1's top-left corner in global coordinates.
    if (menu == QLatin1String("PopupMenuMain") && key.key() == Qt::Key_F10 &&
        key.keyboardModifiers() == Qt::NoModifier)
        QCOMPARE(at, get<QWidget>(QStringLiteral("Panel1"))->mapToGlobal(QPoint(0, 0)));
    // The window's focus stays where it was.
    if (!focus.isEmpty())
        QCOMPARE(m_form->focusWidget(), get<QWidget>(focus));
    // These elements must keep Qt::NoFocus, whatever key was pressed.
    for (const char* element : {"TitleWords", "ButtomWords", "Shape1", "BackImage"})
        QCOMPARE(get<QWidget>(QString::fromLatin1(element))->focusPolicy(), Qt::NoFocus);
}

// Roles are stored as ints from QAccessible::Role; only the title has a description and only the
// title offers the show-menu action.
void TestForm1Commands::elementsAsScreenReadersSeeThem_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("showMenu"); // offers the "show menu" action
    const auto text = int(QAccessible::StaticText);
    const auto graphic = int(QAccessible::Graphic);
    QTest::newRow("window") << "Form1" << int(QAccessible::Window) << "Morvane Ver1.0"
                            << "" << false;
    QTest::newRow("title") << "TitleWords" << text << "CD标题"
                           << "顶部标题文字" << true;
    QTest::newRow("left column") << "LeftWords" << int(QAccessible::EditableText) << "左边文字"
                                 << "" << false;
    QTest::newRow("right column") << "RightWords" << int(QAccessible::EditableText) << "右边文字"
                                  << "" << false;
    QTest::newRow("outer circle") << "Shape1" << graphic << "外圈线"
                                  << "" << false;
    QTest::newRow("centre circle") << "Shape2" << graphic << "中心圆"
                                   << "" << false;
    QTest::newRow("divider") << "ShapeLine" << graphic << "竖线"
                             << "" << false;
    QTest::newRow("background") << "BackImage" << graphic << "背景图片"
                                << "" << false;
    QTest::newRow("CD badge") << "ImageCD" << graphic << "CD"
                              << "" << false;
    QTest::newRow("DVD badge") << "ImageDVD" << graphic << "DVD"
                               << "" << false;
}

void TestForm1Commands::elementsAsScreenReadersSeeThem() {
    QFETCH(QString, element);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, showMenu);
    // Form1 is the window itself; every other row names a child widget.
    QObject* object = element == QLatin1String("Form1") ? m_form : get<QWidget>(element);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    QVERIFY(iface);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
    QAccessibleActionInterface* actions = iface->actionInterface();
    // An element with no action interface counts as offering no menu.
    QCOMPARE(actions &&
                 actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()),
             showMenu);
    if (!showMenu)
        return;
    // The action opens the element's menu, once the caller has its answer.
    QString opened;
    testing::whenPopup([&](QWidget* popup) {
        opened = popup->objectName();
        popup->close();
    });
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    // No popup may be active yet; QTRY_COMPARE then processes events until the title's menu has
    // opened and the handler has closed it.
    QVERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(opened, QStringLiteral("PopupMenuTitle"));
    // The action's key binding is Alt+T in the platform's native text, the same key that
    // keysOpenMenus sends.
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::showMenuAction()),
             QStringList{QKeySequence(Qt::ALT | Qt::Key_T).toString(QKeySequence::NativeText)});
    // A hidden title offers no menu, as to the mouse.
    get<QWidget>(element)->hide();
    // The same action interface is asked again after hiding, and must now list no actions.
    QVERIFY(actions->actionNames().isEmpty());
}

// The title is named by the text it shows, ampersands resolved. (That a
// screen reader hears of the change is seen over AT-SPI, in the end-to-end
// keyboard_reader test: offscreen, Qt sends no accessibility events.)
void TestForm1Commands::labelNameFollowsItsText() {
    // The text is entered with its ampersands: a doubled one reads as one and a single one is
    // dropped, so the name becomes "R&B Mix".
    auto* title = label("TitleWords");
    answerInputBox(QStringLiteral("R&&B &Mix"), true);
    action("ChangeTitleMenu_main")->trigger();
    QCOMPARE(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name),
             QStringLiteral("R&B Mix"));
}

// Each checkable main-menu entry paired with the element it shows and hides.
void TestForm1Commands::showHideCommandsFlipElementAndMark_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("element");
    QTest::newRow("title") << "ShowTitleMenu"
                           << "TitleWords";
    QTest::newRow("bottom text") << "ShowButtomMenu"
                                 << "ButtomWords";
    QTest::newRow("left column") << "ShowLeftMenu"
                                 << "LeftWords";
    QTest::newRow("right column") << "ShowRightMenu"
                                  << "RightWords";
    QTest::newRow("outer circle") << "ShowOutCricleMenu"
                                  << "Shape1";
    QTest::newRow("divider") << "ShowMenuLineMenu"
                             << "ShapeLine";
    QTest::newRow("background") << "BackImageMenu"
                                << "BackImage";
}

// Triggers twice to come back to the start, checking after each step that the mark follows the
// element's visibility. Geometry must survive the round trip for every element except the divider,
// whose geometry is not compared.
void TestForm1Commands::showHideCommandsFlipElementAndMark() {
    QFETCH(QString, item);
    QFETCH(QString, element);
    QAction* a = action(item);
    QWidget* w = get<QWidget>(element);
    const bool visible = w->isVisible();
    QCOMPARE(a->isChecked(), visible);
    const QRect geometry = w->geometry();
    a->trigger();
    QCOMPARE(w->isVisible(), !visible);
    QCOMPARE(a->isChecked(), !visible);
    a->trigger();
    QCOMPARE(w->isVisible(), visible);
    QCOMPARE(a->isChecked(), visible);
    if (item != QLatin1String("ShowMenuLineMenu"))
        QCOMPARE(w->geometry(), geometry);
}

// marks() reads the three media entries as 1s and 0s in the order CD, DVD, none, since arg on a
// bool writes 1 or 0.
void TestForm1Commands::mediaRadioSequence() {
    auto* cd = get<QWidget>(QStringLiteral("ImageCD"));
    auto* dvd = get<QWidget>(QStringLiteral("ImageDVD"));
    auto marks = [&] {
        return QStringLiteral("%1%2%3")
            .arg(action("CDMenu")->isChecked())
            .arg(action("DVDMenu")->isChecked())
            .arg(action("NotCDDVDMenu")->isChecked());
    };
    struct Step {
        const char* item;
        const char* marks;
        bool cdShown;
        bool dvdShown;
    };
    // Triggering a checked entry unchecks it, so all three marks can be 0: CD twice gives 100 then
    // 000 while the CD badge stays shown, and the none entry gives 001, 000, 001 with both badges
    // hidden.
    const Step steps[] = {
        {"CDMenu", "100", true, false},        {"CDMenu", "000", true, false},
        {"DVDMenu", "010", false, true},       {"NotCDDVDMenu", "001", false, false},
        {"NotCDDVDMenu", "000", false, false}, {"NotCDDVDMenu", "001", false, false},
    };
    // Starts with only the none entry checked, as menuStructure expects.
    QCOMPARE(marks(), QStringLiteral("001"));
    for (const Step& s : steps) {
        action(QString::fromLatin1(s.item))->trigger();
        QCOMPARE(marks(), QString::fromLatin1(s.marks));
        QCOMPARE(cd->isVisible(), s.cdShown);
        QCOMPARE(dvd->isVisible(), s.dvdShown);
    }
}

// The divider entry sets the title's box even while the title is hidden: with the divider on, 169
// wide from x 140, centred near 224.5; with it off, 249 wide from x 104, centred near 228.5. The
// title must stay hidden throughout.
void TestForm1Commands::dividerSetsTitleBox() {
    auto* title = label("TitleWords");
    title->hide();
    action("ShowMenuLineMenu")->trigger();
    QCOMPARE(title->geometry().left(), 140);
    QCOMPARE(title->width(), 169);
    action("ShowMenuLineMenu")->trigger();
    QCOMPARE(title->geometry().left(), 104);
    QCOMPARE(title->width(), 249);
    QVERIFY(!title->isVisible());
}

// caption and prompt are what the input box must show, and its starting text must be the element's
// text from before. The rows cover both menus for each element, an empty title and one with
// ampersands.
void TestForm1Commands::textCommandCentresNewText_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("title from its menu") << "ChangeTitleMenu"
                                         << "TitleWords"
                                         << "Summer 2026"
                                         << "输入标题"
                                         << "标题";
    QTest::newRow("title from main menu") << "ChangeTitleMenu_main"
                                          << "TitleWords"
                                          << "旅行"
                                          << "输入标题"
                                          << "标题";
    QTest::newRow("empty title") << "ChangeTitleMenu"
                                 << "TitleWords"
                                 << ""
                                 << "输入标题"
                                 << "标题";
    QTest::newRow("ampersand title") << "ChangeTitleMenu"
                                     << "TitleWords"
                                     << "R&&B &Mix"
                                     << "输入标题"
                                     << "标题";
    QTest::newRow("bottom from its menu") << "ChangeButtomMenu"
                                          << "ButtomWords"
                                          << "2026-12-10 Vol.2"
                                          << "输入底部文字"
                                          << "底部文字";
    QTest::newRow("bottom from main menu") << "ChangeButtomMenu_main"
                                           << "ButtomWords"
                                           << "备份"
                                           << "输入底部文字"
                                           << "底部文字";
}

void TestForm1Commands::textCommandCentresNewText() {
    QFETCH(QString, item);
    QFETCH(QString, element);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    auto* l = get<toolkit::TextLabel>(element);
    const QString before = l->text();
    QString seenCaption, seenPrompt, seenStart;
    answerInputBox(text, true, &seenCaption, &seenPrompt, &seenStart);
    action(item)->trigger();
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenPrompt, prompt);
    QCOMPARE(seenStart, before);
    QCOMPARE(l->text(), text);
    // The label is sized to its text, measured with its own font, and centred on x 225: a text 100
    // pixels wide gives x 175, and integer division drops the half for odd widths, so 101 also
    // gives 175.
    const int w = toolkit::TextLabel::measure(text, l->font()).width();
    QCOMPARE(l->width(), w);
    QCOMPARE(l->x(), 225 - w / 2);
}

// A cancelled or unchanged input box still centres the box the divider set, on 225, without
// re-measuring: 225 - 169/2 is 141, one right of the divider's 140, and with the divider off, 225
// - 249/2 is 101.
void TestForm1Commands::cancelAfterDividerCentresOnTheBox() {
    auto* title = label("TitleWords");
    const QString text = title->text();
    action("ShowMenuLineMenu")->trigger(); // shown: 140/169
    answerInputBox(QString(), false);
    action("ChangeTitleMenu")->trigger();
    QCOMPARE(title->text(), text);
    QCOMPARE(title->x(), 141);
    QCOMPARE(title->width(), 169);
    action("ShowMenuLineMenu")->trigger(); // hidden: 104/249
    answerInputBox(text, true);            // OK on an unchanged field does not re-measure either
    action("ChangeTitleMenu")->trigger();
    QCOMPARE(title->x(), 101);
    QCOMPARE(title->width(), 249);
}

// A hidden bottom text still takes the new text and is centred on 225, so it appears in place when
// shown again.
void TestForm1Commands::hiddenBottomTextChangedAndCentredWhileHidden() {
    auto* bottom = label("ButtomWords");
    action("ShowButtomMenu")->trigger();
    QVERIFY(!bottom->isVisible());
    answerInputBox(QStringLiteral("Disc 3 of 4"), true);
    action("ChangeButtomMenu_main")->trigger();
    QVERIFY(!bottom->isVisible());
    QCOMPARE(bottom->text(), QStringLiteral("Disc 3 of 4"));
    QCOMPARE(bottom->x(), 225 - bottom->width() / 2);
    action("ShowButtomMenu")->trigger();
    QVERIFY(bottom->isVisible());
}

// The box's line edit must have a maxLength of 255, so setText with 300 characters keeps the first
// 255 and the title ends with exactly that many.
void TestForm1Commands::inputBoxLimitsTo255Characters() {
    int maxLength = 0;
    testing::whenModal([&](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        QVERIFY(edit);
        maxLength = edit->maxLength();
        edit->setText(QString(300, QLatin1Char('x')));
        qobject_cast<QDialog*>(w)->accept();
    });
    action("ChangeTitleMenu")->trigger();
    QCOMPARE(maxLength, 255);
    QCOMPARE(label("TitleWords")->text().size(), 255);
}

void TestForm1Commands::fontCommandOpensOnElementFontAndAppliesOk() {
    auto* bottom = label("ButtomWords");
    auto* title = label("TitleWords");
    const QPoint bottomPos = bottom->pos();
    const QSize bottomSize = bottom->size();
    const QString bottomFamily = bottom->font().family();
    const toolkit::FontRecord titleFont = title->fontRecord();

    QString openedFamily;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        // Records the face the dialog opened on, then picks another face, 24 points, bold,
        // underline and red through the chooser and the colour list.
        openedFamily = dialog->fontChooser()->currentFont().family();
        QFont f = dialog->fontChooser()->currentFont();
        f.setFamily(QStringLiteral("DejaVu Serif"));
        f.setPointSize(24);
        f.setStyleName(QStringLiteral("Bold")); // as picked in the style list
        f.setUnderline(true);
        dialog->fontChooser()->setCurrentFont(f);
        dialog->colorBox()->setCurrentIndex(dialog->colorBox()->findData(QColor(Qt::red)));
        dialog->accept();
    });
    action("N7")->trigger();
    QCOMPARE(openedFamily, bottomFamily);
    // The record stores a negative pixel height: 24 points at 96 per inch is 24 × 96 / 72 = 32
    // pixels, stored as -32.
    const toolkit::FontRecord chosen = bottom->fontRecord();
    QCOMPARE(chosen.face, QStringLiteral("DejaVu Serif"));
    QCOMPARE(bottom->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(chosen.height, -32); // 24 pt at 96 pixels per inch
    QVERIFY(chosen.bold);
    QVERIFY(chosen.underline);
    QCOMPARE(chosen.color, QColor(Qt::red));
    // The label grew to the right and downward from where it was.
    QCOMPARE(bottom->pos(), bottomPos);
    QVERIFY(bottom->width() > bottomSize.width());
    QVERIFY(bottom->height() > bottomSize.height());
    // Nothing passed to another element, and the next command opens on the title's font.
    QCOMPARE(title->fontRecord(), titleFont);
    // The second dialog, from the title's font command, must open on the title's face and on
    // black, so nothing chosen above carried over.
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        openedFamily = dialog->fontChooser()->currentFont().family();
        QCOMPARE(dialog->colorBox()->currentData().value<QColor>(), QColor(Qt::black));
        dialog->reject();
    });
    action("N3")->trigger();
    QCOMPARE(openedFamily, title->font().family());
}

// Shrinking or growing the size and then rejecting must leave the title's record and geometry
// exactly as before.
void TestForm1Commands::fontCommandCancelChangesNothing() {
    auto* title = label("TitleWords");
    const toolkit::FontRecord font = title->fontRecord();
    const QRect geometry = title->geometry();
    testing::whenModal([](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QFont f = dialog->fontChooser()->currentFont();
        f.setPointSize(40);
        dialog->fontChooser()->setCurrentFont(f);
        dialog->reject();
    });
    action("N3")->trigger();
    QCOMPARE(title->fontRecord(), font);
    QCOMPARE(title->geometry(), geometry);
}

// An empty picked keeps the face and a script of -1 keeps the charset; face, charset and bold are
// what the element's record must hold afterwards, with charset values compared as stored.
void TestForm1Commands::fontDialogWritesBackTheFace_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("picked"); // empty: the face is left as it was
    QTest::addColumn<int>("script");     // -1: the script is left as it was
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<bool>("bold");
    const QString song = QStringLiteral("宋体");
    const QString none;
    // clang-format off
    QTest::newRow("bottom text, 宋体 kept")
        << "N7" << "ButtomWords" << none << -1 << song << 0 << false;
    QTest::newRow("title, Impact kept")
        << "N3" << "TitleWords" << none << -1 << "Impact" << 0 << false;
    QTest::newRow("left column, 宋体 and GB2312 kept")
        << "LeftFont" << "LeftWords" << none << -1 << song << 134 << false;
    QTest::newRow("bottom text, DejaVu Serif picked")
        << "N7" << "ButtomWords" << "DejaVu Serif" << -1 << "DejaVu Serif" << 0 << false;
    // The heavy style the dialog showed for Impact stays picked.
    QTest::newRow("title, Noto Serif CJK SC picked")
        << "N3" << "TitleWords" << "Noto Serif CJK SC" << -1 << "Noto Serif CJK SC" << 0 << true;
    QTest::newRow("right column, DejaVu Sans picked")
        << "RightFont" << "RightWords" << "DejaVu Sans" << -1 << "DejaVu Sans" << 0 << false;
    QTest::newRow("left column, DejaVu Sans picked, GB2312 kept")
        << "LeftFont" << "LeftWords" << "DejaVu Sans" << -1 << "DejaVu Sans" << 134 << false;
    QTest::newRow("right column, Chinese GB2312 script picked")
        << "RightFont" << "RightWords" << none << 134 << song << 134 << false;
    QTest::newRow("left column, Western script picked")
        << "LeftFont" << "LeftWords" << "DejaVu Sans" << 0 << "DejaVu Sans" << 0 << false;
    // clang-format on
}

void TestForm1Commands::fontDialogWritesBackTheFace() {
    QFETCH(QString, command);
    QFETCH(QString, element);
    QFETCH(QString, picked);
    QFETCH(int, script);
    QFETCH(QString, face);
    QFETCH(int, charset);
    QFETCH(bool, bold);
    auto* widget = get<QWidget>(element);
    // The columns are Memo and the other elements TextLabel; both expose fontRecord, so the lambda
    // uses whichever cast applies.
    const auto record = [widget] {
        if (auto* l = qobject_cast<toolkit::TextLabel*>(widget))
            return l->fontRecord();
        return qobject_cast<toolkit::Memo*>(widget)->fontRecord();
    };
    const QFont before = widget->font();
    const int charsetBefore = record().charset;
    int openedScript = -1;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        // The script list must open on the element's current charset; the check runs after the
        // dialog closes.
        openedScript = dialog->scriptBox()->currentData().toInt();
        QFont f = dialog->fontChooser()->currentFont();
        if (!picked.isEmpty()) {
            f.setFamily(picked);
            dialog->fontChooser()->setCurrentFont(f);
        }
        if (script >= 0)
            dialog->scriptBox()->setCurrentIndex(dialog->scriptBox()->findData(script));
        dialog->accept();
    });
    action(command)->trigger();
    QCOMPARE(openedScript, charsetBefore);
    const toolkit::FontRecord after = record();
    QCOMPARE(after.face, face);
    QCOMPARE(after.charset, charset);
    QCOMPARE(after.bold, bold);
    // The element shows the picked family, or the same font as before.
    QCOMPARE(widget->font().family(), picked.isEmpty() ? before.family() : picked);
    // With no face picked the weight must also be unchanged, so accepting the dialog as opened
    // does not change how the element is drawn.
    if (picked.isEmpty())
        QCOMPARE(widget->font().weight(), before.weight());
}

// A Memo keeps its geometry when its font grows: 30 points at 96 per inch is 30 × 96 / 72 = 40
// pixels, recorded as -40, while its charset stays 134.
void TestForm1Commands::memoFontKeepsRectangle() {
    auto* memo = get<toolkit::Memo>(QStringLiteral("LeftWords"));
    const QRect geometry = memo->geometry();
    const int linesBefore = memo->document()->lineCount();
    testing::whenModal([](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QFont f = dialog->fontChooser()->currentFont();
        f.setPointSize(30);
        dialog->fontChooser()->setCurrentFont(f);
        dialog->accept();
    });
    action("LeftFont")->trigger();
    QCOMPARE(memo->geometry(), geometry);
    QCOMPARE(memo->fontRecord().height, -40);
    QCOMPARE(memo->fontRecord().charset, 134);
    // The text may wrap into more lines at the larger size, never fewer.
    QVERIFY(memo->document()->lineCount() >= linesBefore);
    // The column shows the text in the new font: the caret's line is a
    // 40-pixel line and the 241 pixels hold at most 6 of them, where they
    // held 20 before.
    QCOMPARE(memo->font().pixelSize(), 40);
    QVERIFY(memo->cursorRect().height() >= 40);
    // The column's rectangle in form coordinates, where inkedLines counts the lines that carry ink
    // in a grab of the form.
    const QRect column(memo->mapTo(m_form, QPoint(0, 0)), memo->size());
    const QImage image = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int shown = testing::inkedLines(image, column);
    QVERIFY2(shown >= 1 && shown <= 6, qPrintable(QString::number(shown)));
}

namespace {

// A control of the font dialog by what the user sees: the chooser's face,
// style and size lists, its size field, writing-system list and effects, and
// the dialog's colour and script lists.
QWidget* chooserControl(toolkit::FontDialog* dialog, const QString& which) {
    // The colour and script lists belong to the outer dialog; every other control is looked up
    // inside the embedded QFontDialog.
    if (which == QLatin1String("Colour"))
        return dialog->colorBox();
    if (which == QLatin1String("Script"))
        return dialog->scriptBox();
    QFontDialog* chooser = dialog->fontChooser();
    // Relies on the chooser's children being found in the order face, style, size, for the lists
    // and for the line edits, where the size field is the third edit. value() gives null for a
    // missing index, so an absent control yields nullptr.
    const auto lists = chooser->findChildren<QListView*>();
    const auto edits = chooser->findChildren<QLineEdit*>();
    const auto boxes = chooser->findChildren<QCheckBox*>();
    if (which == QLatin1String("face list"))
        return lists.value(0);
    if (which == QLatin1String("style list"))
        return lists.value(1);
    if (which == QLatin1String("size list"))
        return lists.value(2);
    if (which == QLatin1String("size field"))
        return edits.value(2);
    if (which == QLatin1String("writing system"))
        return chooser->findChild<QComboBox*>();
    // Effect boxes are matched by their text with mnemonic ampersands removed, so "&Underline"
    // matches "Underline".
    for (QCheckBox* box : boxes)
        if (box->text().remove(QLatin1Char('&')) == which)
            return box;
    // Null tells the caller the control was not found.
    return nullptr;
}

// Whether the chooser is shown whole: its three lists with their entries.
QString chooserState(QFontDialog* chooser) {
    // Returns "whole" only when the chooser is visible, has exactly three lists, and each list is
    // visible, non-empty and at least 40 pixels tall; otherwise a short reason that shows up in
    // the failed comparison.
    if (!chooser->isVisible())
        return QStringLiteral("chooser hidden");
    const auto lists = chooser->findChildren<QListView*>();
    if (lists.size() != 3)
        return QStringLiteral("%1 lists").arg(lists.size());
    for (QListView* list : lists)
        if (!list->isVisible() || list->model()->rowCount() == 0 || list->height() < 40)
            return QStringLiteral("a list hidden or empty");
    return QStringLiteral("whole");
}

QListView* familyList(QFontDialog* chooser) {
    // The face list is the first QListView, the same order chooserControl relies on.
    return chooser->findChildren<QListView*>().value(0);
}

// Selects the first row whose display text equals entry exactly.
void pick(QListView* list, const QString& entry) {
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       entry, 1, Qt::MatchExactly);
    // A missing entry fails the test with the entry as message and leaves the list's current row
    // as it was.
    QVERIFY2(!found.isEmpty(), qPrintable(entry));
    list->setCurrentIndex(found.first());
}

} // namespace

// Every control is tried with both Escape and Return, giving eighteen rows named by key and
// control.
void TestForm1Commands::fontDialogKeysEndTheWholeDialog_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    for (const char* control : {"face list", "style list", "size list", "size field",
                                "writing system", "Strikeout", "Underline", "Colour", "Script"}) {
        QTest::addRow("Escape in %s", control)
            << QString::fromLatin1(control) << int(Qt::Key_Escape);
        QTest::addRow("Return in %s", control)
            << QString::fromLatin1(control) << int(Qt::Key_Return);
    }
}

// Escape anywhere in the font dialog cancels it and Return accepts it; the
// next font dialog shows the chooser whole again.
void TestForm1Commands::fontDialogKeysEndTheWholeDialog() {
    QFETCH(QString, control);
    QFETCH(int, key);
    auto* bottom = label("ButtomWords");
    const toolkit::FontRecord before = bottom->fontRecord();
    QString state, found;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        // A change outside the chooser shows whether the dialog was accepted.
        dialog->colorBox()->setCurrentIndex(dialog->colorBox()->findData(QColor(Qt::red)));
        QWidget* target = chooserControl(dialog, control);
        // A control that cannot be found is rejected and leaves found empty, so the comparison
        // below fails instead of passing on an untouched dialog.
        if (!target) {
            dialog->reject();
            return;
        }
        found = QStringLiteral("found");
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        // state is set only if the key did not end the dialog.
        if (dialog->isVisible()) {
            state = QStringLiteral("dialog still open");
            dialog->reject();
        }
    });
    action("N7")->trigger();
    QCOMPARE(found, QStringLiteral("found"));
    QCOMPARE(state, QString());
    // Return must keep the red chosen before the key, and Escape must leave the whole record as
    // before.
    QCOMPARE(bottom->fontRecord().color, key == Qt::Key_Escape ? before.color : QColor(Qt::red));
    if (key == Qt::Key_Escape)
        QCOMPARE(bottom->fontRecord(), before);

    // Another font command opens the dialog with every list.
    QSize size;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        state = chooserState(dialog->fontChooser());
        size = dialog->size();
        dialog->reject();
    });
    // The title's font command opens a new dialog, which must show its chooser whole whichever key
    // ended the one before.
    action("N3")->trigger();
    QCOMPARE(state, QStringLiteral("whole"));
    QVERIFY2(size.height() > 200, // not the 76 pixels of the buttons alone
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

void TestForm1Commands::fontDialogOpensOnTheFaceList_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("element");
    QTest::newRow("title") << "N3"
                           << "TitleWords";
    QTest::newRow("left column") << "LeftFont"
                                 << "LeftWords";
}

// The dialog opens with the face list focused on the element's face, also
// after an earlier dialog left the focus elsewhere: keys typed into the
// dialog's window pick a face, and Return accepts.
void TestForm1Commands::fontDialogOpensOnTheFaceList() {
    QFETCH(QString, command);
    QFETCH(QString, element);
    // The previous dialog ends with the focus in its script list.
    testing::whenModal([](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        if (dialog)
            dialog->scriptBox()->setFocus();
        w->close();
    });
    action("N7")->trigger();

    QString focused, current, shown, typed, state;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        QListView* faces = familyList(dialog->fontChooser());
        // Reports the focus as "face list", as another widget's class name, or as "nothing", so a
        // failure says where the focus went.
        const QWidget* focus = QApplication::focusWidget();
        focused = focus == faces ? QStringLiteral("face list")
                  : focus        ? QString::fromLatin1(focus->metaObject()->className())
                                 : QStringLiteral("nothing");
        current = faces->currentIndex().data().toString();
        const QRect row = faces->visualRect(faces->currentIndex());
        // A current row outside the viewport is reported with its span, so the comparison with
        // shown fails with that reason.
        if (row.top() < 0 || row.bottom() >= faces->viewport()->height())
            current += QStringLiteral(" (scrolled out of sight: rows %1 to %2 of %3)")
                           .arg(row.top())
                           .arg(row.bottom())
                           .arg(faces->viewport()->height());
        shown = dialog->fontChooser()->currentFont().family();
        QWindow* window = dialog->windowHandle();
        // One search however long each key takes on a busy machine (a pause
        // over the interval starts a new search, as it would for a user).
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60000);
        // The keys go to the dialog's window, not to the list, so only a focused face list turns
        // them into a search for a face starting with the typed letters.
        for (const QChar c : QStringLiteral("DejaVu Se"))
            QTest::keyClick(window, c.toLatin1());
        // The interval is application-wide, so it is restored at once rather than left for later
        // tests.
        QApplication::setKeyboardInputInterval(interval);
        typed = dialog->fontChooser()->currentFont().family();
        QTest::keyClick(window, Qt::Key_Return);
        if (dialog->isVisible()) {
            state = QStringLiteral("dialog still open");
            dialog->reject();
        }
    });
    // Runs the second dialog; everything the handler recorded is checked only after it closes.
    action(command)->trigger();
    QCOMPARE(focused, QStringLiteral("face list"));
    QCOMPARE(current, shown);
    QCOMPARE(typed, QStringLiteral("DejaVu Serif"));
    QCOMPARE(state, QString());
    QCOMPARE(get<QWidget>(element)->font().family(), QStringLiteral("DejaVu Serif"));
}

// style is what the chooser must show once the face is picked, and bold whether the font drawn
// afterwards is bold.
void TestForm1Commands::faceChangeKeepsOrStraightensTheStyle_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("bold");
    // The Ming face's one style is not in DejaVu Sans, whose first listed
    // style is slanted: its upright regular style is taken.
    QTest::newRow("left column, DejaVu Sans") << "LeftFont"
                                              << "LeftWords"
                                              << "DejaVu Sans"
                                              << "Book" << false;
    QTest::newRow("bottom text, DejaVu Serif") << "N7"
                                               << "ButtomWords"
                                               << "DejaVu Serif"
                                               << "Book" << false;
    QTest::newRow("right column, Noto Serif CJK SC") << "RightFont"
                                                     << "RightWords"
                                                     << "Noto Serif CJK SC"
                                                     << "Regular" << false;
    // The title's bold style is kept where the new face has it.
    QTest::newRow("title, DejaVu Serif") << "N3"
                                         << "TitleWords"
                                         << "DejaVu Serif"
                                         << "Bold" << true;
    QTest::newRow("title, Noto Sans CJK SC") << "N3"
                                             << "TitleWords"
                                             << "Noto Sans CJK SC"
                                             << "Bold" << true;
}

// A face picked in the list, the style left alone.
void TestForm1Commands::faceChangeKeepsOrStraightensTheStyle() {
    QFETCH(QString, command);
    QFETCH(QString, element);
    QFETCH(QString, face);
    QFETCH(QString, style);
    QFETCH(bool, bold);
    QString shown;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        // Only the face is picked; the style list is left for the chooser to adjust.
        pick(familyList(dialog->fontChooser()), face);
        shown = dialog->fontChooser()->currentFont().styleName();
        dialog->accept();
    });
    action(command)->trigger();
    QCOMPARE(shown, style);
    auto* widget = get<QWidget>(element);
    // QFontInfo describes the font actually matched for drawing, so family, slant and boldness are
    // checked as drawn rather than as requested.
    const QFontInfo drawn(widget->font());
    QCOMPARE(drawn.family(), face);
    QCOMPARE(drawn.style(), QFont::StyleNormal);
    QCOMPARE(drawn.bold(), bold);
}

// The title's stand-in is bold of its own; a lighter style picked for it
// takes effect.
void TestForm1Commands::lighterStyleOfTheTitleTakesEffect() {
    // The title is drawn bold at first; picking Book must make it upright and not bold, narrower
    // than before, with bold cleared in its record.
    auto* title = label("TitleWords");
    QVERIFY(QFontInfo(title->font()).bold());
    const int width = title->width();
    QString opened;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
        QVERIFY(dialog);
        opened = dialog->fontChooser()->currentFont().styleName();
        // The style list is the chooser's second QListView.
        pick(dialog->fontChooser()->findChildren<QListView*>().value(1), QStringLiteral("Book"));
        dialog->accept();
    });
    action("N3")->trigger();
    QCOMPARE(opened, QStringLiteral("Bold"));
    const QFontInfo drawn(title->font());
    QVERIFY(!drawn.bold());
    QCOMPARE(drawn.style(), QFont::StyleNormal);
    QVERIFY(title->width() < width);
    QVERIFY(!title->fontRecord().bold);
}

// A slanted font the dialog opens on stays slanted, although the face lists
// that style first and the previous dialog's style is not among its styles.
void TestForm1Commands::dialogOpensOnASlantedFontAsItIs() {
    // Gives the left column a slanted record directly, then opens and accepts the title's dialog
    // and then the left column's; opened keeps the left column's style, and accepting must leave
    // its record unchanged.
    auto* memo = get<toolkit::Memo>(QStringLiteral("LeftWords"));
    toolkit::FontRecord slanted = memo->fontRecord();
    slanted.face = QStringLiteral("DejaVu Sans");
    slanted.italic = true;
    memo->setFontRecord(slanted);
    QString opened;
    for (const char* command : {"N3", "LeftFont"}) {
        testing::whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<toolkit::FontDialog*>(w);
            QVERIFY(dialog);
            opened = dialog->fontChooser()->currentFont().styleName();
            dialog->accept();
        });
        action(command)->trigger();
    }
    QCOMPARE(opened, QStringLiteral("Oblique"));
    QCOMPARE(memo->fontRecord(), slanted);
}

// Text typed into the right column must survive hiding and showing the column.
void TestForm1Commands::typedTextSurvivesHidingTheColumn() {
    auto* memo = get<toolkit::Memo>(QStringLiteral("RightWords"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("track 01"));
    const QString text = memo->toPlainText();
    action("ShowRightMenu")->trigger();
    // Hidden, it takes no keys, though it had the focus.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_X);
    QCOMPARE(memo->toPlainText(), text);
    action("ShowRightMenu")->trigger();
    QCOMPARE(memo->toPlainText(), text);
    // The typed text is appended to whatever the column already held.
    QVERIFY(text.endsWith(QStringLiteral("track 01")));
}

MORVANE_TEST_MAIN(TestForm1Commands)

#include "tst_form1_commands.moc"
