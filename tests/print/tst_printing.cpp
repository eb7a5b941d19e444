#include "PrintFixture.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/ModalDriver.h"
#include "common/TestMain.h"
#include "metafile/MetafileBuilder.h"
#include "picture/JpegDecoder.h"
#include "picture/metafile/Metafile.h"
#include "toolkit/core/Error.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/PictureElement.h"
#include "toolkit/elements/TextLabel.h"
#include "toolkit/print/FormPrinter.h"
#include "toolkit/print/JobHandover.h"
#include "toolkit/print/PrinterSetupDialog.h"
#include "toolkit/print/PrinterState.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <csignal>
#include <sys/mount.h>

using namespace printfixture;

// Printing the label through the real spooler, measured on the PDFs that the
// cups-pdf queues write.
class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void discPrintsAtActualSize_data();
    void discPrintsAtActualSize();
    void hiddenElementsLeaveNoTrace_data();
    void hiddenElementsLeaveNoTrace();
    void backgroundShowsInTheCorners();
    void pagePrintsTheWindowAsShown();
    void typedTextPrintsAsTextInEmbeddedFonts();
    void picturesPrintAtTheirOwnResolution_data();
    void picturesPrintAtTheirOwnResolution();
    void metafileBackgroundPrintsAsPaths();
    void scrolledColumnPrintsOnlyTheLinesInView_data();
    void scrolledColumnPrintsOnlyTheLinesInView();
    void printDialogOffersPrinterCopiesAndProperties();
    void paperChosenUnderPropertiesIsPrinted();
    void printerChosenInTheDialogIsPrinted();
    void paperSourceReachesTheJob();
    void copiesReachTheJobAndCarryOver();
    void collateStartsClearThenAsConfirmed();
    void systemDefaultChangeIsNotFollowed();
    void cancelPrintsNothing();
    void printingInProgressRefusesDialogs_data();
    void printingInProgressRefusesDialogs();
    void failureAfterTheJobStartedStillEndsIt();
    void vanishedPrinterPrintsNothing();
    void noPrinterOpensNoDialog();
    void silentServerLeavesTheWindowsAnswering_data();
    void silentServerLeavesTheWindowsAnswering();
    void refusedJobIsReported_data();
    void refusedJobIsReported();
    void fullTemporaryFolderStillPrints();

private:
    // Runs "打印..." and confirms the dialog (with `copies` when > 0).
    PrintedJob printViaMenu(int copies = 0, int* offeredCopies = nullptr);
    // Runs "页面设置..." choosing printer, paper and orientation.
    void pageSetup(const QString& printer, QPageSize::PageSizeId paper, bool landscape);
    QString errorOf(const char* action);
    QAction* action(const char* name) const {
        return testing::child<QAction>(m_form, QString::fromLatin1(name));
    }

    testing::Forms m_forms;
    TForm1* m_form = nullptr;
};

void TestPrinting::initTestCase() {
    if (cupsDir().isEmpty())
        QSKIP("prints only to the private CUPS server of tests/print/private-cups.sh");
    QVERIFY2(cupsRunning(), "the private CUPS server does not run");
    restoreQueues();
    useOwnJobUser();
}

void TestPrinting::init() {
    toolkit::PrinterState::instance().reset();
    m_forms.create(testing::Forms::OnlyForm1);
    m_form = m_forms.form1();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestPrinting::cleanup() {
    m_form = nullptr;
    m_forms.destroy();
}

void TestPrinting::cleanupTestCase() {}

PrintedJob TestPrinting::printViaMenu(int copies, int* offeredCopies) {
    const int before = lastJobId();
    testing::whenModalOf<QPrintDialog>([=](QPrintDialog* dialog) {
        auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        if (offeredCopies)
            *offeredCopies = spin ? spin->value() : -1;
        if (spin && copies > 0)
            spin->setValue(copies);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    action("print1")->trigger();
    const int job = lastJobId();
    if (job <= before)
        return {QString(), QStringLiteral("no job reached the spooler")};
    return pdfOfJob(job);
}

void TestPrinting::pageSetup(const QString& printer, QPageSize::PageSizeId paper, bool landscape) {
    testing::whenModalOf<toolkit::PrinterSetupDialog>([=](toolkit::PrinterSetupDialog* d) {
        d->printerBox()->setCurrentText(printer);
        const int i = d->paperBox()->findData(QVariant::fromValue(paper));
        if (i < 0) {
            d->reject();
            QFAIL("paper not offered");
        }
        d->paperBox()->setCurrentIndex(i);
        d->landscapeButton()->setChecked(landscape);
        d->accept();
    });
    action("N1")->trigger();
}

QString TestPrinting::errorOf(const char* action) {
    QString text;
    bool otherDialog = false;
    testing::whenModal([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            text = box->text();
            box->accept();
        } else {
            otherDialog = true;
            QMetaObject::invokeMethod(w, "reject");
        }
    });
    testing::child<QAction>(m_form, QString::fromLatin1(action))->trigger();
    if (otherDialog)
        return QStringLiteral("<a dialog opened>");
    return text;
}

// The bounding box of the dark pixels in millimetres: the outer circle is
// the outermost thing the label draws.
static QRectF darkBoxMm(const QImage& page, int dpi) {
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    const double mm = 25.4 / dpi;
    return QRectF(left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm);
}

void TestPrinting::discPrintsAtActualSize_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("dpi"); // the printer's resolution
    for (int dpi : {1200, 600, 300})
        for (bool landscape : {false, true})
            QTest::addRow("whole sheet, A4 %s, %d dpi", landscape ? "landscape" : "portrait", dpi)
                << kDefaultQueue << QPageSize::A4 << landscape << dpi;
    QTest::newRow("whole sheet, Letter portrait")
        << kDefaultQueue << QPageSize::Letter << false << 1200;
    QTest::newRow("whole sheet, Letter landscape")
        << kDefaultQueue << QPageSize::Letter << true << 1200;
    QTest::newRow("margins, A4 portrait") << kSecondQueue << QPageSize::A4 << false << 1200;
    QTest::newRow("margins, A4 landscape") << kSecondQueue << QPageSize::A4 << true << 1200;
    QTest::newRow("margins, Letter portrait, 300 dpi")
        << kSecondQueue << QPageSize::Letter << false << 300;
}

void TestPrinting::discPrintsAtActualSize() {
    QFETCH(QString, queue);
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(bool, landscape);
    QFETCH(int, dpi);
    pageSetup(queue, paper, landscape);
    QPrinter& printer = toolkit::PrinterState::instance().printer();
    QCOMPARE(printer.printerName(), queue);
    QCOMPARE(printer.pageLayout().orientation() == QPageLayout::Landscape, landscape);
    QCOMPARE(printer.pageLayout().pageSize().id(), paper);
    printer.setResolution(dpi);
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    QCOMPARE(toolkit::PrinterState::instance().printer().resolution(), dpi);
    QCOMPARE(pdfPages(pdf), 1);
    const QSizeF sheet = QPageSize(paper).size(QPageSize::Millimeter);
    const QSizeF page = pageSizeMm(pdf);
    QVERIFY2(std::abs(std::min(page.width(), page.height()) - sheet.width()) < 1,
             "the paper chosen in page setup did not reach the job");

    constexpr int measureDpi = 600;
    QImage image = rasterise(pdf, measureDpi);
    QVERIFY(!image.isNull());
    // The queue puts a landscape page on the sheet turned a quarter to the
    // left; turn it back to read it as the user sees it.
    if (landscape && page.width() < page.height())
        image = image.transformed(QTransform().rotate(90));
    const QRectF disc = darkBoxMm(image.convertToFormat(QImage::Format_Grayscale8), measureDpi);

    // The printable area's corner, from the queue's PPD (given on the portrait
    // sheet). Turned back, the sheet's bottom edge is the landscape page's
    // left edge and its left edge the page's top.
    const QRectF area = imageableAreaMm(queue, QPageSize(paper).key());
    QVERIFY2(area.isValid(), "the queue's PPD gives no printable area for this paper");
    const QPointF corner =
        landscape ? QPointF(sheet.height() - area.bottom(), area.left()) : area.topLeft();
    const QPointF offset = disc.topLeft() - corner;
    qInfo("%s: disc %.3f x %.3f mm, %.3f mm right and %.3f mm below the printable corner",
          QTest::currentDataTag(), disc.width(), disc.height(), offset.x(), offset.y());
    // The page is drawn as vectors: within one 600-dpi pixel at any printer
    // resolution, plus one pixel of the measurement.
    const double tolerance = 25.4 / 600 + 25.4 / measureDpi;
    QVERIFY2(std::abs(disc.width() - 119.06) <= tolerance, "disc width");
    QVERIFY2(std::abs(disc.height() - 119.06) <= tolerance, "disc height");
    QVERIFY2(std::abs(offset.x() - 6.09) <= tolerance, "distance from the printable left edge");
    QVERIFY2(std::abs(offset.y() - 8.73) <= tolerance, "distance from the printable top edge");
}

// The amount of ink in a rectangle of the window (design pixels) on a page
// printed at `dpi` from the sheet's corner.
static int inkIn(const QImage& page, int dpi, QRect designRect) {
    const double scale = dpi / 96.0;
    const QRect r(int(designRect.left() * scale), int(designRect.top() * scale),
                  int(designRect.width() * scale), int(designRect.height() * scale));
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += qGray(page.pixel(x, y)) < 235;
    return ink;
}

void TestPrinting::hiddenElementsLeaveNoTrace_data() {
    QTest::addColumn<QStringList>("show"); // menu items that show it
    QTest::addColumn<QStringList>("hide"); // menu items that hide it again
    QTest::addColumn<QRect>("where");      // inside the window, clear of the others
    const QPoint panel(23, 33);
    QTest::newRow("title") << QStringList{} << QStringList{"ShowTitleMenu"}
                           << QRect(176, 45, 116, 45).translated(panel);
    QTest::newRow("outer circle") << QStringList{} << QStringList{"ShowOutCricleMenu"}
                                  << QRect(0, 205, 8, 40).translated(panel);
    QTest::newRow("CD badge") << QStringList{"CDMenu"} << QStringList{"NotCDDVDMenu"}
                              << QRect(195, 425, 61, 17).translated(panel);
    QTest::newRow("DVD badge") << QStringList{"DVDMenu"} << QStringList{"NotCDDVDMenu"}
                               << QRect(195, 425, 61, 17).translated(panel);
    QTest::newRow("divider") << QStringList{"ShowMenuLineMenu"} << QStringList{"ShowMenuLineMenu"}
                             << QRect(309, 100, 5, 300).translated(panel);
    QTest::newRow("background") << QStringList{"BackImageMenu"} << QStringList{"BackImageMenu"}
                                << QRect(2, 2, 30, 30).translated(panel);
    QTest::newRow("bottom text") << QStringList{} << QStringList{"ShowButtomMenu"}
                                 << QRect(200, 392, 54, 12).translated(panel);
    QTest::newRow("text columns") << QStringList{} << QStringList{"ShowLeftMenu", "ShowRightMenu"}
                                  << QRect(59, 128, 105, 241).translated(panel);
}

void TestPrinting::hiddenElementsLeaveNoTrace() {
    QFETCH(QStringList, show);
    QFETCH(QStringList, hide);
    QFETCH(QRect, where);
    constexpr int dpi = 150;
    for (const QString& item : show)
        action(qPrintable(item))->trigger();
    const auto [shown, shownFailure] = printViaMenu();
    QVERIFY2(!shown.isEmpty(), qPrintable(shownFailure));
    QVERIFY2(inkIn(rasterise(shown, dpi), dpi, where) > 20, "the element does not print at all");
    for (const QString& item : hide)
        action(qPrintable(item))->trigger();
    const auto [hidden, hiddenFailure] = printViaMenu();
    QVERIFY2(!hidden.isEmpty(), qPrintable(hiddenFailure));
    QCOMPARE(inkIn(rasterise(hidden, dpi), dpi, where), 0);
}

void TestPrinting::backgroundShowsInTheCorners() {
    action("BackImageMenu")->trigger();
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    constexpr int dpi = 96;
    const QImage image = rasterise(pdf, dpi, false).convertToFormat(QImage::Format_RGB32);
    // The panel's top-left corner holds sky, the margin is white paper, the
    // disc's inside is white.
    const QColor corner = image.pixelColor(23 + 4, 33 + 4);
    QVERIFY2(corner.blue() > corner.red() + 40, qPrintable(corner.name()));
    QVERIFY(qGray(image.pixel(5, 5)) > 250);
    QVERIFY(qGray(image.pixel(23 + 225, 33 + 160)) > 240);
}

void TestPrinting::pagePrintsTheWindowAsShown() {
    if (m_form->devicePixelRatio() != 1)
        QSKIP("compares with the window's own image at 96 dpi");
    auto* left = m_form->findChild<QPlainTextEdit*>(QStringLiteral("LeftWords"));
    QVERIFY(left);
    left->verticalScrollBar()->setValue(0);
    const QImage top = m_form->grab().toImage();
    // The column shows its last lines; the page must show the same ones.
    left->verticalScrollBar()->setValue(left->verticalScrollBar()->maximum());
    QVERIFY(left->verticalScrollBar()->value() > 0);
    const QImage shown = m_form->grab().toImage();
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QImage page = rasterise(pdf, 96).copy(0, 0, m_form->width(), m_form->height());
    const QRect column = left->geometry().translated(left->parentWidget()->pos());
    // Only the first line is long enough to reach the column's right part.
    const QRect longLines = column.adjusted(40, 0, 0, 0);
    QVERIFY(inkIn(top, 96, longLines) > 20);
    QCOMPARE(inkIn(shown, 96, longLines), 0);
    QCOMPARE(inkIn(page, 96, longLines), 0);
    // At the screen's resolution the page is the window: its pixels differ
    // only where the paper's outlines are drawn smoother than the screen's
    // bitmap letters.
    qsizetype same = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            same += std::abs(qGray(shown.pixel(x, y)) - qGray(page.pixel(x, y))) <= 64;
    const double share = double(same) / (qsizetype(shown.width()) * shown.height());
    qInfo("%.4f of the page's pixels match the window's", share);
    QVERIFY2(share >= 0.95, qPrintable(QString::number(share)));
}

// Text typed into the columns reaches the spooler as text, in fonts the
// document carries: the page is no picture of it.
void TestPrinting::typedTextPrintsAsTextInEmbeddedFonts() {
    const QString latin = QStringLiteral("Morvane 2026");
    const QString chinese = QString::fromUtf8("光盘标签");
    for (const char* name : {"LeftWords", "RightWords"}) {
        auto* column = testing::child<toolkit::Memo>(m_form, QString::fromLatin1(name));
        // typed at the caret, which stands after the last line
        for (const QString& text : {latin, QStringLiteral("\r"), chinese}) {
            const bool enter = text == QStringLiteral("\r");
            QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_unknown,
                            Qt::NoModifier, text);
            QApplication::sendEvent(column, &press);
        }
    }
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QString spooled = spooledDocument(lastJobId());
    const QList<PdfFont> fonts = pdfFonts(spooled);
    QVERIFY2(!fonts.isEmpty(), "the spooled page holds no font");
    for (const PdfFont& font : fonts)
        QVERIFY2(font.embedded, qPrintable(font.name + QStringLiteral(" is not embedded")));
    const QString text = pdfText(spooled);
    QCOMPARE(text.count(latin), 2);
    QCOMPARE(text.count(chinese), 2);
    QVERIFY2(text.contains(QString::fromUtf8("CD标题")), qPrintable(text));
    const QString bottom =
        testing::child<toolkit::TextLabel>(m_form, QStringLiteral("ButtomWords"))->text();
    QVERIFY2(text.contains(bottom), qPrintable(bottom));
    // The queue's own document keeps the glyphs in a font of its own.
    const QList<PdfFont> printed = pdfFonts(pdf);
    QVERIFY(
        std::any_of(printed.begin(), printed.end(), [](const PdfFont& f) { return f.embedded; }));
}

static QByteArray jpegOfSide(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * 255 / side, 120, y * 255 / side));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

void TestPrinting::picturesPrintAtTheirOwnResolution_data() {
    // the background JPEG file's side (0: the built-in one; below 0: a bitmap
    // of that side, kept whole when loaded)
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("expected"); // the pixels it prints with
    QTest::newRow("built-in background") << 0 << 450;
    QTest::newRow("2000-pixel picture") << 2000 << 2000;
    // more than the panel holds at 600 dpi
    QTest::newRow("4000-pixel picture") << 4000 << 2813;
    QTest::newRow("3200-pixel bitmap") << -3200 << 2813;
}

void TestPrinting::picturesPrintAtTheirOwnResolution() {
    QFETCH(int, side);
    QFETCH(int, expected);
    auto* background = testing::child<toolkit::PictureElement>(m_form, QStringLiteral("BackImage"));
    if (side > 0) {
        background->setPicture(picture::decodeJpeg(jpegOfSide(side)));
    } else if (side < 0) {
        QImage bitmap(-side, -side, QImage::Format_RGB32);
        bitmap.fill(QColor(40, 90, 200));
        background->setPicture(picture::Picture::fromRaster(bitmap));
    }
    action("BackImageMenu")->trigger();
    action("CDMenu")->trigger();
    QPrinter& printer = toolkit::PrinterState::instance().printer();
    printer.setResolution(1200);
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QList<PdfImage> images = pdfImages(spooledDocument(lastJobId()));
    // the background and the badge, each at its own size; no image of the
    // page or of the client area
    QCOMPARE(images.size(), 2);
    const double panelMm = 450 * 25.4 / 96;
    for (const PdfImage& image : images) {
        qInfo("%d x %d pixels at %.0f x %.0f ppi, placed %.2f x %.2f mm", image.pixels.width(),
              image.pixels.height(), image.ppiX, image.ppiY, image.placedMm().width(),
              image.placedMm().height());
        QVERIFY(image.placedMm().width() <= panelMm + 0.1);
        QVERIFY(image.placedMm().height() <= panelMm + 0.1);
    }
    QCOMPARE(images[0].pixels, QSize(expected, expected));
    QVERIFY(std::abs(images[0].placedMm().width() - panelMm) < 0.1);
    QCOMPARE(images[1].pixels, QSize(63, 19));
}

void TestPrinting::metafileBackgroundPrintsAsPaths() {
    // A black ellipse over most of the frame, its left half clipped away.
    const QByteArray emf = EmfBuilder(100, 100)
                               .record(37, {qint32(0x80000004)}) // black brush
                               .record(30, {0, 0, 50, 100})      // keep the left half
                               .record(42, {10, 10, 90, 90})
                               .build();
    auto* background = testing::child<toolkit::PictureElement>(m_form, QStringLiteral("BackImage"));
    background->setPicture(picture::Picture::fromMetafile(
        picture::Metafile::load(emf, picture::Metafile::Format::Emf)));
    action("BackImageMenu")->trigger();
    action("ShowOutCricleMenu")->trigger(); // the whole picture shows
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    QVERIFY(pdfImages(spooledDocument(lastJobId())).isEmpty());
    constexpr int dpi = 300;
    const QImage page = rasterise(pdf, dpi);
    const auto grey = [&](QPointF panel) {
        const QPointF at = (panel + QPointF(23, 33)) * dpi / 96.0;
        return qGray(page.pixel(at.toPoint()));
    };
    // The queue prints on the whole sheet: the page's corner is the window's.
    QVERIFY(grey({200, 150}) < 64);  // inside, left of the clip's edge
    QVERIFY(grey({240, 150}) > 235); // inside, right of it
    QVERIFY(grey({20, 20}) > 235);   // outside the ellipse
    // the edge of the ellipse is sharp at the printer's resolution
    QVERIFY(grey({44, 225}) > 235);
    QVERIFY(grey({46.5, 225}) < 64);
}

void TestPrinting::scrolledColumnPrintsOnlyTheLinesInView_data() {
    QTest::addColumn<bool>("atTop");
    QTest::newRow("scrolled to its end") << false;
    QTest::newRow("scrolled to its start") << true;
}

void TestPrinting::scrolledColumnPrintsOnlyTheLinesInView() {
    QFETCH(bool, atTop);
    auto* column = testing::child<toolkit::Memo>(m_form, QStringLiteral("LeftWords"));
    QStringList lines{QStringLiteral("FirstLine")};
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("LastLine");
    column->setLines(lines);
    if (atTop)
        column->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const auto [pdf, failure] = printViaMenu();
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QString text = pdfText(spooledDocument(lastJobId()));
    QCOMPARE(text.contains(QStringLiteral("FirstLine")), atTop);
    QCOMPARE(text.contains(QStringLiteral("LastLine")), !atTop);
    // A column of 241 pixels shows 20 lines of 12 (and the top pixel row of
    // one more): at its end the caret's empty line, "LastLine" and 18 others.
    int shown = 0;
    for (int i = 0; i < 30; ++i)
        shown += text.contains(QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0')));
    QVERIFY2(shown >= 18 && shown <= 20, qPrintable(QString::number(shown)));
}

void TestPrinting::printDialogOffersPrinterCopiesAndProperties() {
    pageSetup(kSecondQueue, QPageSize::A4, false);
    QStringList printers;
    QString current;
    bool properties = false, pageRange = true, copies = false;
    testing::whenModalOf<QPrintDialog>([&](QPrintDialog* d) {
        auto* box = d->findChild<QComboBox*>(QStringLiteral("printers"));
        for (int i = 0; box && i < box->count(); ++i)
            if (!box->itemText(i).isEmpty())
                printers << box->itemText(i);
        current = box ? box->currentText() : QString();
        auto* button = d->findChild<QWidget*>(QStringLiteral("properties"));
        properties = button && button->isVisibleTo(d) && button->isEnabled();
        auto* range = d->findChild<QWidget*>(QStringLiteral("gbPrintRange"));
        pageRange = !range || range->isVisibleTo(d);
        auto* spin = d->findChild<QSpinBox*>(QStringLiteral("copies"));
        copies = spin && !spin->isHidden();
        d->reject();
    });
    action("print1")->trigger();
    // the printer chosen last, no file as a printer
    QCOMPARE(current, kSecondQueue);
    QVERIFY(printers.contains(kDefaultQueue));
    QCOMPARE(printers, QPrinterInfo::availablePrinterNames());
    QVERIFY2(properties, "no printer properties");
    QVERIFY2(!pageRange, "a page range is offered");
    QVERIFY2(copies, "no copies");
}

void TestPrinting::paperChosenUnderPropertiesIsPrinted() {
    pageSetup(kDefaultQueue, QPageSize::Letter, false);
    QPageSize offeredPaper;
    const int before = lastJobId();
    testing::whenModalOf<QPrintDialog>([&](QPrintDialog* d) {
        // The properties page opens over the print dialog.
        testing::whenModal([&, d](QWidget* w) {
            auto* properties = qobject_cast<QDialog*>(w);
            auto* papers = w->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            if (!properties || properties == d || !papers) {
                QMetaObject::invokeMethod(w, "reject");
                return;
            }
            offeredPaper = papers->currentData().value<QPageSize>();
            for (int i = 0; i < papers->count(); ++i)
                if (papers->itemData(i).value<QPageSize>().id() == QPageSize::A5)
                    papers->setCurrentIndex(i);
            properties->accept();
        });
        testing::child<QPushButton>(d, QStringLiteral("properties"))->click();
        d->accept();
    });
    action("print1")->trigger();
    QVERIFY(lastJobId() > before);
    const auto [pdf, failure] = pdfOfJob(lastJobId());
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    // The properties open on the paper in use, and what is chosen there
    // reaches the job and stays selected.
    QVERIFY2(offeredPaper.isEquivalentTo(QPageSize(QPageSize::Letter)),
             qPrintable(offeredPaper.name()));
    const QSizeF page = pageSizeMm(pdf);
    QVERIFY2(std::abs(page.width() - 148) < 1 && std::abs(page.height() - 210) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    QCOMPARE(toolkit::PrinterState::instance().printer().pageLayout().pageSize().id(),
             QPageSize::A5);
}

void TestPrinting::printerChosenInTheDialogIsPrinted() {
    QCOMPARE(toolkit::PrinterState::instance().printer().printerName(), kDefaultQueue);
    const int before = lastJobId();
    testing::whenModalOf<QPrintDialog>([](QPrintDialog* d) {
        testing::child<QComboBox>(d, QStringLiteral("printers"))->setCurrentText(kSecondQueue);
        QMetaObject::invokeMethod(d, "accept");
    });
    action("print1")->trigger();
    QVERIFY(lastJobId() > before);
    const auto [pdf, failure] = pdfOfJob(lastJobId());
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QString queue = jobText(lastJobId(), "job-printer-uri");
    QVERIFY2(queue.endsWith(u'/' + kSecondQueue), qPrintable(queue));
    QCOMPARE(toolkit::PrinterState::instance().printer().printerName(), kSecondQueue);
}

void TestPrinting::paperSourceReachesTheJob() {
    QStringList offered;
    bool enabled = false;
    QString current;
    auto chooseTray = [&](toolkit::PrinterSetupDialog* d) {
        d->printerBox()->setCurrentText(kSecondQueue);
        for (int i = 0; i < d->sourceBox()->count(); ++i)
            offered << d->sourceBox()->itemData(i).toString();
        enabled = d->sourceBox()->isEnabled();
        d->sourceBox()->setCurrentIndex(d->sourceBox()->findData(QStringLiteral("Tray1")));
        d->accept();
    };
    testing::whenModalOf<toolkit::PrinterSetupDialog>(chooseTray);
    action("N1")->trigger();
    QCOMPARE(offered, (QStringList{"Auto", "Tray1", "Manual"}));
    QVERIFY(enabled);
    // The print dialog, confirmed without opening the properties, keeps it.
    const auto [withTray, withTrayFailure] = printViaMenu();
    QVERIFY2(!withTray.isEmpty(), qPrintable(withTrayFailure));
    QCOMPARE(jobText(lastJobId(), "InputSlot"), QStringLiteral("Tray1"));
    // The next page setup opens on it; a printer without sources offers none.
    testing::whenModalOf<toolkit::PrinterSetupDialog>([&](toolkit::PrinterSetupDialog* d) {
        current = d->sourceBox()->currentData().toString();
        d->printerBox()->setCurrentText(kDefaultQueue);
        enabled = d->sourceBox()->isEnabled();
        d->accept();
    });
    action("N1")->trigger();
    QCOMPARE(current, QStringLiteral("Tray1"));
    QVERIFY(!enabled);
    const auto [withoutTray, withoutTrayFailure] = printViaMenu();
    QVERIFY2(!withoutTray.isEmpty(), qPrintable(withoutTrayFailure));
    QCOMPARE(jobText(lastJobId(), "InputSlot"), QString());
}

void TestPrinting::copiesReachTheJobAndCarryOver() {
    const auto [pdf, failure] = printViaMenu(3);
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const int job = lastJobId();
    QCOMPARE(jobCopies(job), 3);
    // The page was drawn once; the queue made the copies.
    QCOMPARE(spooledPages(job), 1);
    QCOMPARE(pdfPages(pdf), 3);
    QCOMPARE(jobName(job), QString());
    int offered = 0;
    printViaMenu(0, &offered);
    QCOMPARE(offered, 3);
}

void TestPrinting::collateStartsClearThenAsConfirmed() {
    // The first dialog starts with "Collate" clear; the next one as the last
    // confirmed dialog left it, not as a cancelled one did. The box stays with
    // the dialog: two copies still come out as two pages.
    const auto printDialog = [this](bool tick, bool confirm) {
        int offered = -1;
        testing::whenModalOf<QPrintDialog>([&offered, tick, confirm](QPrintDialog* d) {
            auto* collate = d->findChild<QCheckBox*>(QStringLiteral("collate"));
            offered = collate ? int(collate->isChecked()) : -1;
            if (auto* spin = d->findChild<QSpinBox*>(QStringLiteral("copies")))
                spin->setValue(2);
            if (collate)
                collate->setChecked(tick);
            QMetaObject::invokeMethod(d, confirm ? "accept" : "reject");
        });
        action("print1")->trigger();
        return offered;
    };
    QCOMPARE(printDialog(true, true), 0);
    QCOMPARE(printDialog(false, false), 1);
    const int before = lastJobId();
    QCOMPARE(printDialog(false, true), 1);
    QVERIFY(lastJobId() > before);
    const auto [pdf, failure] = pdfOfJob(lastJobId());
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    QCOMPARE(pdfPages(pdf), 2);
    QCOMPARE(printDialog(false, false), 0);
}

void TestPrinting::systemDefaultChangeIsNotFollowed() {
    // The first use selects the system's default printer ...
    QCOMPARE(toolkit::PrinterState::instance().printer().printerName(), kDefaultQueue);
    // ... and it stays selected when the system's default changes (for this
    // process: CUPS takes the user's default from LPDEST first).
    qputenv("LPDEST", kSecondQueue.toLatin1());
    const QString changed = QPrinterInfo::defaultPrinterName();
    const auto [pdf, failure] = printViaMenu();
    qunsetenv("LPDEST");
    QCOMPARE(changed, kSecondQueue);
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    const QString queue = jobText(lastJobId(), "job-printer-uri");
    QVERIFY2(queue.endsWith(u'/' + kDefaultQueue), qPrintable(queue));
}

void TestPrinting::cancelPrintsNothing() {
    const int jobs = lastJobId();
    const QPageLayout layout = toolkit::PrinterState::instance().printer().pageLayout();
    testing::whenModalOf<QPrintDialog>([](QPrintDialog* d) {
        testing::child<QSpinBox>(d, QStringLiteral("copies"))->setValue(5);
        QMetaObject::invokeMethod(d, "reject");
    });
    action("print1")->trigger();
    QCOMPARE(lastJobId(), jobs);
    QCOMPARE(toolkit::PrinterState::instance().printer().copyCount(), 1);
    QVERIFY(toolkit::PrinterState::instance().printer().pageLayout().isEquivalentTo(layout));
}

void TestPrinting::printingInProgressRefusesDialogs_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("print") << QStringLiteral("print1");
    QTest::newRow("page setup") << QStringLiteral("N1");
}

void TestPrinting::printingInProgressRefusesDialogs() {
    QFETCH(QString, item);
    toolkit::PrinterState& state = toolkit::PrinterState::instance();
    const QPageLayout layout = state.printer().pageLayout();
    const int jobs = lastJobId();
    // A job of ours is still being handed to the spooler when the user
    // confirms a dialog with other settings.
    state.setPrinting(true);
    testing::whenModal([](QWidget* w) {
        if (auto* d = qobject_cast<QPrintDialog*>(w))
            testing::child<QSpinBox>(d, QStringLiteral("copies"))->setValue(4);
        if (auto* d = qobject_cast<toolkit::PrinterSetupDialog*>(w))
            d->landscapeButton()->setChecked(true);
        QMetaObject::invokeMethod(w, "accept");
    });
    QString text;
    testing::whenModalOf<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    action(qPrintable(item))->trigger();
    state.setPrinting(false);
    QCOMPARE(text, QStringLiteral("Printing in progress."));
    QCOMPARE(lastJobId(), jobs);
    QCOMPARE(state.printer().copyCount(), 1);
    QVERIFY(state.printer().pageLayout().isEquivalentTo(layout));
}

void TestPrinting::failureAfterTheJobStartedStillEndsIt() {
    // A window holding a widget too big to be imaged within the memory a
    // print may take (a widget of a kind the page draws as an image).
    QWidget huge;
    huge.resize(6000, 6000);
    QLabel inside(QStringLiteral("label"), &huge);
    inside.resize(huge.size());
    const int jobs = lastJobId();
    QString error;
    try {
        toolkit::printForm(huge);
    } catch (const toolkit::Error& e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("Out of memory"));
    QVERIFY(!toolkit::PrinterState::instance().printing());
    // The job was ended once: one (blank) page went to the spooler.
    QCOMPARE(jobsAfter(jobs).size(), 1);
    const auto [pdf, failure] = pdfOfJob(lastJobId());
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    QCOMPARE(pdfPages(pdf), 1);
    // and the next print goes through
    const auto [next, nextFailure] = printViaMenu();
    QVERIFY2(!next.isEmpty(), qPrintable(nextFailure));
    QCOMPARE(jobsAfter(jobs).size(), 2);
}

void TestPrinting::vanishedPrinterPrintsNothing() {
    const QString queue = addTemporaryQueue();
    pageSetup(queue, QPageSize::A4, false);
    QCOMPARE(toolkit::PrinterState::instance().printer().printerName(), queue);
    const int jobs = lastJobId();
    QString text;
    testing::whenModalOf<QPrintDialog>([&](QPrintDialog* d) {
        // The printer goes away after it was chosen, before the job starts.
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
        QMetaObject::invokeMethod(d, "accept");
    });
    testing::whenModalOf<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    action("print1")->trigger();
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); // whatever happened
    QCOMPARE(text, QStringLiteral("Printer selected is not valid."));
    QCOMPARE(lastJobId(), jobs);
    QVERIFY(!toolkit::PrinterState::instance().printing());
}

void TestPrinting::noPrinterOpensNoDialog() {
    // A CUPS server without a single printer.
    EmptyCupsServer empty;
    QVERIFY2(empty.running(), "could not start a CUPS server of the test's own");
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    const QString print = errorOf("print1");
    const QString setup = errorOf("N1");
    QCOMPARE(print, QStringLiteral("There is no default printer currently selected."));
    QCOMPARE(setup, QStringLiteral("There is no default printer currently selected."));
    QVERIFY(!toolkit::PrinterState::instance().hasPrinter());
}

namespace {

// The private print server made to hang (SIGSTOP) and woken again.
class SilentServer {
public:
    SilentServer()
        : m_pid(qEnvironmentVariableIntValue("MORVANE_CUPSD_PID")) {}
    ~SilentServer() { wake(); }
    bool known() const { return m_pid > 0; }
    void hang() {
        ::kill(m_pid, SIGSTOP);
        m_stopped = true;
    }
    void wake() {
        if (m_stopped)
            ::kill(m_pid, SIGCONT);
        m_stopped = false;
    }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

// The longest time the windows' thread went without running a 10-ms timer.
class Heartbeat {
public:
    Heartbeat() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(10);
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Every message box that comes up while the object lives, answered with OK.
class MessageBoxes {
public:
    MessageBoxes() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

void cancelJobsAfter(int jobId) {
    for (int id : jobsAfter(jobId))
        run(QStringLiteral("cancel"), {QString::number(id)});
}

} // namespace

void TestPrinting::silentServerLeavesTheWindowsAnswering_data() {
    QTest::addColumn<QString>("when"); // when the server stops answering
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("before the first print command")
        << QStringLiteral("command")
        << QStringList{"There is no default printer currently selected."};
    QTest::newRow("while the print dialog is open")
        << QStringLiteral("dialog") << QStringList{"Printer selected is not valid."};
    // Choosing another printer in the dialog looks it up on the server.
    QTest::newRow("while another printer is chosen in the dialog")
        << QStringLiteral("choice") << QStringList{"Printer selected is not valid."};
    // A second print command meanwhile is refused; then the job's own
    // failure comes, in the server's words.
    QTest::newRow("during the hand-over")
        << QStringLiteral("handover") << QStringList{"Printing in progress.", "<the server's>"};
}

void TestPrinting::silentServerLeavesTheWindowsAnswering() {
    QFETCH(QString, when);
    QFETCH(QStringList, messages);
    SilentServer server;
    if (!server.known())
        QSKIP("needs the private server's process (MORVANE_CUPSD_PID)");
    const int jobs = lastJobId();
    if (when == u"command") {
        server.hang();
    } else {
        // A printer is selected while the server answers.
        QVERIFY(!toolkit::PrinterState::instance().printer().printerName().isEmpty());
    }
    if (when == u"dialog" || when == u"choice") {
        testing::whenModalOf<QPrintDialog>([&](QPrintDialog* d) {
            server.hang();
            if (when == u"choice")
                testing::child<QComboBox>(d, QStringLiteral("printers"))
                    ->setCurrentText(kSecondQueue);
            QMetaObject::invokeMethod(d, "accept");
        });
    } else if (when == u"handover") {
        testing::whenModalOf<QPrintDialog>(
            [](QPrintDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
        toolkit::JobHandover::setBeforeHandover([&] {
            server.hang();
            QTimer::singleShot(100, m_form, [this] { action("print1")->trigger(); });
        });
    }
    MessageBoxes boxes;
    const Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    action("print1")->trigger();
    // The second command's box may come after the first command has ended.
    // (the comparison below tells what did not come)
    [[maybe_unused]] const bool all =
        QTest::qWaitFor([&] { return boxes.texts.size() >= messages.size(); }, 15000);
    const qint64 took = clock.elapsed();
    const qint64 longest = heartbeat.longestMs();
    toolkit::JobHandover::setBeforeHandover({});
    server.wake();
    qInfo("%s: answered after %lld ms (%s); the windows' thread was held at most %lld ms",
          QTest::currentDataTag(), took, qPrintable(boxes.texts.join(u" / ")), longest);
    cancelJobsAfter(jobs);
    if (messages.last() == u"<the server's>") {
        QCOMPARE(boxes.texts.size(), messages.size());
        QVERIFY2(!boxes.texts.last().isEmpty(), "no reason given");
        QVERIFY2(!boxes.texts.last().contains(u"Success"), qPrintable(boxes.texts.last()));
        messages.last() = boxes.texts.last();
    }
    QCOMPARE(boxes.texts, messages);
    QVERIFY(!toolkit::PrinterState::instance().printing());
    QCOMPARE(toolkit::PrinterState::instance().hasPrinter(), when != u"command");
    // The windows were never frozen for the time the server was silent.
    QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
    // Nothing half-sent prints, and the next print goes through.
    const auto [next, failure] = printViaMenu();
    QVERIFY2(!next.isEmpty(), qPrintable(failure));
}

void TestPrinting::refusedJobIsReported_data() {
    QTest::addColumn<QString>("stop");    // what is done to the queue
    QTest::addColumn<QString>("restart"); // and undone
    QTest::addColumn<QString>("message"); // a part of the report; none for ""
    QTest::newRow("queue rejects jobs") << "cupsreject"
                                        << "cupsaccept"
                                        << "not accepting jobs";
    // A job waiting on a stopped printer has not failed.
    QTest::newRow("printer stopped") << "cupsdisable"
                                     << "cupsenable" << QString();
}

void TestPrinting::refusedJobIsReported() {
    QFETCH(QString, stop);
    QFETCH(QString, restart);
    QFETCH(QString, message);
    toolkit::PrinterState::instance().printer();
    const int jobs = lastJobId();
    run(stop, {kDefaultQueue});
    testing::whenModalOf<QPrintDialog>(
        [](QPrintDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
    QStringList texts;
    {
        MessageBoxes boxes;
        action("print1")->trigger();
        QTest::qWait(200);
        texts = boxes.texts;
    }
    const QList<int> queued = jobsAfter(jobs);
    run(restart, {kDefaultQueue});
    qInfo("%s: %s", QTest::currentDataTag(), qPrintable(texts.join(u" / ")));
    if (message.isEmpty()) {
        QCOMPARE(texts, QStringList());
        QCOMPARE(queued.size(), 1);
        const auto [pdf, failure] = pdfOfJob(queued.first());
        QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    } else {
        cancelJobsAfter(jobs);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(message), qPrintable(texts.first()));
    }
}

void TestPrinting::fullTemporaryFolderStillPrints() {
    // A small file system of the test's own, in the mount namespace the
    // private server runs in; the machine's mounts are not touched.
    if (qgetenv("MORVANE_PRIVATE_CUPS_INSIDE") != "1")
        QSKIP("needs the private mount namespace of tests/print/private-cups.sh");
    toolkit::PrinterState::instance().printer();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY2(::mount("tmpfs", qPrintable(dir.path()), "tmpfs", 0, "size=64k") == 0,
             "could not mount a small tmpfs");
    const auto unmount = qScopeGuard([&] { ::umount(qPrintable(dir.path())); });
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush())
            ;
    }
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    MessageBoxes boxes;
    const auto [pdf, failure] = printViaMenu();
    before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before);
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY2(!pdf.isEmpty(), qPrintable(failure));
    QCOMPARE(pdfPages(pdf), 1);
    const QRectF disc =
        darkBoxMm(rasterise(pdf, 300).convertToFormat(QImage::Format_Grayscale8), 300);
    QVERIFY2(std::abs(disc.width() - 119.06) < 0.3, qPrintable(QString::number(disc.width())));
}

// Whole pages at 600 dpi are imaged in one piece.
MORVANE_TEST_MAIN(TestPrinting, QImageReader::setAllocationLimit(1024))

#include "tst_printing.moc"
