/*
 * Tests choosing a background picture through the form's open-picture command, driving the real
 * modal QFileDialog as a user would. Each test first registers a dialog handler with
 * testing::whenModalOf and then calls SelectBackImageMenuClick, which blocks until that handler
 * accepts or rejects the dialog. init builds a fresh Form1 and finds its BackImage element and
 * BackImageMenu action, and cleanup destroys the form again. Drawing checks read pixels from a
 * grab of the form, where the picture area starts at (23, 33) and the built-in photograph fills
 * 450 × 450 of it.
 */
#include "Unit1/Unit1.h"
#include "common/FileWriters.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/ModalDriver.h"
#include "common/TestMain.h"
#include "picture/Picture.h"
#include "picture/PictureLoader.h"
#include "toolkit/dialogs/PicturePreview.h"
#include "toolkit/elements/PictureElement.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Types a full file name into the dialog and confirms, as a user would.
static void pick(QFileDialog* dialog, const QString& path) {
    // The QVERIFY here returns from pick only, not from the calling test, but the failure is still
    // recorded.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // The dialog selects the last chosen file once its folder has been read;
    // let that happen before typing, as a user would.
    QTest::qWait(300);
    edit->setText(path);
    QTest::qWait(50);
    // This confirms the typed name survived the wait; if the dialog had overwritten it, accept
    // would open a different file.
    QCOMPARE(edit->text(), path);
    // Calling accept by name runs the dialog's own slot, which reads the name field just as
    // pressing Open does.
    QMetaObject::invokeMethod(dialog, "accept");
}

// Choosing a background picture through the real open-picture dialog.
class TestBackImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogOffersThePictureTypes();
    void fileTypesListTheirFilesInAnyCase_data();
    void fileTypesListTheirFilesInAnyCase();
    void chosenJpegIsShownStretchedAndMarked();
    void failedLoadKeepsPictureVisibilityAndMark_data();
    void failedLoadKeepsPictureVisibilityAndMark();
    void cancelChangesNothing();
    void dialogReopensOnLastChoice();
    void iconSitsInTheCornerOnWhite();
    void nameWithoutExtensionEmptiesTheBackground();
    void previewShowsPictureAndSize();

private:
    // Picks `path` in the next open-picture dialog (or cancels with an empty path).
    void choose(const QString& path, QStringList* filters = nullptr, QString* filter = nullptr,
                QString* startName = nullptr);
    // The RGB32 conversion makes every alpha 255, so pixelColor compares equal to plain colours
    // such as Qt::white.
    QImage client() const { return m_form->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Writes a picture into m_dir and returns its full path.
    QString writeImage(const QString& name, QSize size, QColor colour, const char* format);

    // Shared by every test of the run, so files written by one test stay for the later ones.
    QTemporaryDir m_dir;
    testing::Forms m_forms;
    // The next three members are set by init from the form just created.
    TForm1* m_form = nullptr;
    toolkit::PictureElement* m_back = nullptr;
    QAction* m_mark = nullptr;
};

void TestBackImage::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestBackImage::init() {
    m_forms.create(testing::Forms::OnlyForm1);
    m_form = m_forms.form1();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    m_back = m_form->findChild<toolkit::PictureElement*>(QStringLiteral("BackImage"));
    m_mark = m_form->findChild<QAction*>(QStringLiteral("BackImageMenu"));
    QVERIFY(m_back && m_mark);
}

void TestBackImage::cleanup() {
    m_forms.destroy();
    m_form = nullptr;
}

QString TestBackImage::writeImage(const QString& name, QSize size, QColor colour,
                                  const char* format) {
    // QVERIFY can only be used in functions that return void, so a failed write ends the whole run
    // through qFatal instead.
    const QString path = m_dir.filePath(name);
    if (!testing::writeImage(path, size, colour, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestBackImage::choose(const QString& path, QStringList* filters, QString* filter,
                           QString* startName) {
    // The lambda captures by copy, so the path and pointers outlive this call; the variables they
    // point to must live until the click returns.
    testing::whenModalOf<QFileDialog>([=](QFileDialog* dialog) {
        if (filters)
            *filters = dialog->nameFilters();
        if (filter)
            *filter = dialog->selectedNameFilter();
        if (startName)
            *startName = dialog->selectedFiles().value(0);
        if (path.isEmpty()) {
            // Cancelling the dialog means the command receives no file at all.
            dialog->reject();
            return;
        }
        pick(dialog, path);
    });
}

void TestBackImage::dialogOffersThePictureTypes() {
    QStringList filters;
    QString filter;
    choose(QString(), &filters, &filter);
    m_form->SelectBackImageMenuClick();
    // Seven entries: the combined "All" entry first, then one entry per type, ending with the
    // metafiles.
    QCOMPARE(filters.size(), 7);
    QCOMPARE(filters.first(), QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)"));
    // The combined entry is the one selected when the dialog opens.
    QCOMPARE(filter, filters.first());
    QCOMPARE(filters.last(), QStringLiteral("Metafiles (*.wmf)"));
}

void TestBackImage::fileTypesListTheirFilesInAnyCase_data() {
    QTest::addColumn<int>("type"); // index in the file-type list
    QTest::addColumn<QStringList>("listed");
    // Folders are always listed.
    QTest::newRow("All") << 0 << QStringList{"app.ico",  "chart.EMF", "Logo.Bmp",  "photo.JPG",
                                             "plan.wmf", "scan.jpeg", "small.jpg", "sub"};
    QTest::newRow("JPEG Image File (*.jpg)") << 1 << QStringList{"photo.JPG", "small.jpg", "sub"};
    QTest::newRow("JPEG Image File (*.jpeg)") << 2 << QStringList{"scan.jpeg", "sub"};
    QTest::newRow("Bitmaps") << 3 << QStringList{"Logo.Bmp", "sub"};
    QTest::newRow("Icons") << 4 << QStringList{"app.ico", "sub"};
    QTest::newRow("Enhanced Metafiles") << 5 << QStringList{"chart.EMF", "sub"};
    QTest::newRow("Metafiles") << 6 << QStringList{"plan.wmf", "sub"};
}

void TestBackImage::fileTypesListTheirFilesInAnyCase() {
    QFETCH(int, type);
    QFETCH(QStringList, listed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    // The files are empty, because the listing depends only on their names.
    for (const char* name :
         {"photo.JPG", "small.jpg", "scan.jpeg", "Logo.Bmp", "app.ico", "chart.EMF", "plan.wmf",
          "notes.txt", "anim.gif", "photo.JPG.txt", "README"}) {
        QVERIFY(testing::writeFile(folder.filePath(QString::fromLatin1(name)), {}));
    }
    QStringList shown;
    QString caption;
    testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (view && types) {
            dialog->setDirectory(folder.path());
            // Picks the file type in the list as a user would, with the keyboard.
            types->setFocus();
            // Presses Down from the current entry up to the wanted index; for index 0 no key is
            // pressed.
            for (int i = types->currentIndex(); i < type; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            caption = types->currentText();
            const auto rows = [view] {
                QStringList names;
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    names << view->model()->index(row, 0, root).data().toString();
                // Sorting makes the comparison independent of the order the model returns.
                names.sort(Qt::CaseInsensitive);
                return names;
            };
            // The folder is read in the background.
            (void)QTest::qWaitFor([&] { return rows() == listed; }, 5000);
            shown = rows();
        }
        // Rejects in every case, even when the widgets were not found, so the click returns and
        // the comparisons report the failure.
        dialog->reject();
    });
    m_form->SelectBackImageMenuClick();
    // Ties each entry of the dialog's list to the same index of pictureFileFilters.
    QCOMPARE(caption, picture::pictureFileFilters().at(type));
    QCOMPARE(shown, listed);
}

void TestBackImage::chosenJpegIsShownStretchedAndMarked() {
    const QString path = writeImage(QStringLiteral("red.jpg"), QSize(300, 200), Qt::red, "jpeg");
    QVERIFY(m_back->isHidden());
    choose(path);
    m_form->SelectBackImageMenuClick();
    QVERIFY(!m_back->isHidden());
    QVERIFY(m_mark->isChecked());
    QCOMPARE(m_back->picture().size(), QSize(300, 200));
    QImage img = client();
    // The picture shows in the panel's corners, the outer disc is white.
    QVERIFY(qRed(img.pixel(23 + 2, 33 + 2)) > 200 && qGreen(img.pixel(23 + 2, 33 + 2)) < 60);
    QVERIFY(qRed(img.pixel(23 + 447, 33 + 447)) > 200);
    // At panel point (225, 150) the outer disc covers the picture.
    QCOMPARE(img.pixelColor(23 + 225, 33 + 150), QColor(Qt::white));
    // With the outer circle hidden, all of it shows but under the columns and the centre circle.
    testing::child<QAction>(m_form, QStringLiteral("ShowOutCricleMenu"))->trigger();
    img = client();
    // With the disc gone, the same point shows red, which is low in green.
    QVERIFY(qGreen(img.pixel(23 + 225, 33 + 150)) < 60);
    // The panel centre (225, 225) stays white, under the centre circle.
    QCOMPARE(img.pixelColor(23 + 225, 33 + 225), QColor(Qt::white));
    // Hiding the background keeps the picture for the next showing.
    m_mark->trigger();
    QVERIFY(m_back->isHidden());
    QCOMPARE(m_back->picture().size(), QSize(300, 200));
}

void TestBackImage::failedLoadKeepsPictureVisibilityAndMark_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Messages are checked as prefixes, because the missing-file and JPEG messages continue with
    // further text.
    QTest::newRow("unknown type") << "photo.gif" << QByteArray("GIF89a")
                                  << "Unknown picture file extension (.gif)";
    QTest::newRow("bad bitmap") << "bad.bmp" << QByteArray("BMxxxx")
                                << "Bitmap image is not valid.";
    // The length is given explicitly so the embedded zero byte is kept; the char-pointer
    // constructor would stop at it.
    QTest::newRow("damaged JPEG") << "bad.jpg" << QByteArray("\xff\xd8\xff\xc3\x00\x02", 6)
                                  << "JPEG error #";
    // Empty bytes mean the file is removed rather than written.
    QTest::newRow("missing file") << "gone.jpg" << QByteArray() << "Cannot open file ";
}

void TestBackImage::failedLoadKeepsPictureVisibilityAndMark() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString good = writeImage(QStringLiteral("green.jpg"), QSize(64, 64), Qt::green, "jpeg");
    choose(good);
    m_form->SelectBackImageMenuClick();
    // This leaves a loaded but hidden picture, so the failed load below must not show it or tick
    // the mark.
    m_mark->trigger(); // hidden again, picture kept
    const QSize before = m_back->picture().size();

    const QString path = m_dir.filePath(name);
    if (!bytes.isEmpty()) {
        QVERIFY(testing::writeFile(path, bytes));
    } else {
        QFile::remove(path);
    }
    QString shown;
    choose(path);
    // The command fails with its message (the application's error report
    // shows it; that report has its own test).
    try {
        m_form->SelectBackImageMenuClick();
    } catch (const picture::Error& e) {
        shown = toolkit::Application::errorText(e.message());
    }
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    QVERIFY(m_back->isHidden());
    QVERIFY(!m_mark->isChecked());
    QCOMPARE(m_back->picture().size(), before);
}

void TestBackImage::cancelChangesNothing() {
    choose(QString());
    m_form->SelectBackImageMenuClick();
    QVERIFY(m_back->isHidden());
    QVERIFY(!m_mark->isChecked());
    // With nothing chosen, the element keeps its built-in photograph.
    QCOMPARE(m_back->picture().size(), QSize(450, 450)); // the built-in photograph
}

void TestBackImage::dialogReopensOnLastChoice() {
    const QString path = writeImage(QStringLiteral("blue.bmp"), QSize(40, 30), Qt::blue, "bmp");
    testing::whenModalOf<QFileDialog>([&](QFileDialog* d) {
        // Selecting a non-default filter shows that the next opening restores the user's filter,
        // not just the first entry.
        d->selectNameFilter(QStringLiteral("Bitmaps (*.bmp)"));
        pick(d, path);
    });
    m_form->SelectBackImageMenuClick();
    QString filter, start;
    // The second opening is cancelled at once, after recording which filter and file it started
    // on.
    choose(QString(), nullptr, &filter, &start);
    m_form->SelectBackImageMenuClick();
    QCOMPARE(filter, QStringLiteral("Bitmaps (*.bmp)"));
    // Only the file name is compared, since the dialog may report the folder part differently.
    QCOMPARE(QFileInfo(start).fileName(), QStringLiteral("blue.bmp"));
}

void TestBackImage::iconSitsInTheCornerOnWhite() {
    // A 32 × 32 icon, with the outer circle hidden so nothing covers the area around it.
    const QString path = writeImage(QStringLiteral("tiny.ico"), QSize(32, 32), Qt::blue, "ico");
    testing::child<QAction>(m_form, QStringLiteral("ShowOutCricleMenu"))->trigger();
    choose(path);
    m_form->SelectBackImageMenuClick();
    const QImage img = client();
    // The icon is drawn at its own size at the corner: (0, 0) through (31, 31) are blue, and (32,
    // 32) onwards is white.
    QCOMPARE(img.pixelColor(23, 33), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(23 + 31, 33 + 31), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(23 + 32, 33 + 32), QColor(Qt::white));
    QCOMPARE(img.pixelColor(23 + 100, 33 + 5), QColor(Qt::white));
}

void TestBackImage::nameWithoutExtensionEmptiesTheBackground() {
    // The file is never created; a name without an extension empties the picture but still shows
    // the element and ticks the mark.
    choose(m_dir.filePath(QStringLiteral("no-extension")));
    m_form->SelectBackImageMenuClick();
    QVERIFY(m_back->picture().isEmpty());
    QVERIFY(!m_back->isHidden());
    QVERIFY(m_mark->isChecked());
    testing::child<QAction>(m_form, QStringLiteral("ShowOutCricleMenu"))->trigger();
    // An empty picture leaves the panel white where the picture would be.
    QCOMPARE(client().pixelColor(23 + 5, 33 + 5), QColor(Qt::white));
}

void TestBackImage::previewShowsPictureAndSize() {
    const QString path = writeImage(QStringLiteral("preview.jpg"), QSize(120, 80), Qt::red, "jpeg");
    QString size;
    bool hasPixmap = false;
    testing::whenModalOf<QFileDialog>([&](QFileDialog* d) {
        auto* preview = d->findChild<toolkit::PicturePreview*>();
        QVERIFY(preview);
        preview->showFile(path); // what hovering the file does
        // It is read on a thread of its own.
        (void)QTest::qWaitFor([&] { return !preview->sizeLabel()->text().isEmpty(); }, 5000);
        size = preview->sizeLabel()->text();
        hasPixmap = !preview->imageLabel()->pixmap().isNull();
        d->reject();
    });
    m_form->SelectBackImageMenuClick();
    // The preview writes the size with a multiplication sign between width and height.
    QCOMPARE(size, QStringLiteral("120 × 80"));
    QVERIFY(hasPixmap);
}

MORVANE_TEST_MAIN(TestBackImage)

#include "tst_backimage.moc"
