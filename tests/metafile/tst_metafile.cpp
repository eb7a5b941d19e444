#include "MetafileBuilder.h"
#include "common/PixelCompare.h"
#include "common/TestPaths.h"
#include "picture/Picture.h"
#include "picture/metafile/GdiState.h"
#include "picture/metafile/Metafile.h"
#include "picture/metafile/RecordArithmetic.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QLoggingCategory>
#include <QPainter>
#include <QTest>
#include <QTextLayout>
#include <bit>
#include <functional>
#include <limits>

using picture::Metafile;

// The metafile player: small files built record by record, checked by the
// pixels they draw, the files it must refuse, and the public corpus.
class TestMetafile : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotAMetafile_data();
    void refusesWhatIsNotAMetafile();
    void filledRectangleUnderMappingModes_data();
    void filledRectangleUnderMappingModes();
    void dashedPen();
    void clippedEllipse();
    void bitmapRecord();
    void blitWithoutSource_data();
    void blitWithoutSource();
    void textFollowsAnisotropicMapping();
    void cjkTextRun();
    void eightBitTextByCharset_data();
    void eightBitTextByCharset();
    void cjkFacesShowWithStandIns_data();
    void cjkFacesShowWithStandIns();
    void savedStateComesBack();
    void regionsFilledAndFramed_data();
    void regionsFilledAndFramed();
    void corpus_data();
    void corpus();
    void textOfDegenerateSizePlaysSafely_data();
    void textOfDegenerateSizePlaysSafely();
    void regressionFilesPlay_data();
    void regressionFilesPlay();
    void positionedCharactersEachShow_data();
    void positionedCharactersEachShow();
    void textIsNotShapedIntoLigatures_data();
    void textIsNotShapedIntoLigatures();
    void ligaturesLaidOutByTheProducerShow_data();
    void ligaturesLaidOutByTheProducerShow();
    void wmfWithoutWindowIsFramedByItsDrawing_data();
    void wmfWithoutWindowIsFramedByItsDrawing();
    void recordsAreNamedWhenAsked();
    void roundingSaturates_data();
    void roundingSaturates();
    void recordsOfExtremeValuesPlay_data();
    void recordsOfExtremeValuesPlay();
    void escapementBeyondATurn_data();
    void escapementBeyondATurn();
    void restoreLevels_data();
    void restoreLevels();
    void worldTransformsNotFinite_data();
    void worldTransformsNotFinite();
    void angleArcAngles_data();
    void angleArcAngles();
    void widePens_data();
    void widePens();
    void fontWidthBeyondStretch_data();
    void fontWidthBeyondStretch();
};

static QImage render(const std::shared_ptr<const Metafile>& m, QSize size = QSize(450, 450)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(image.rect());
    m->play(painter, QRectF(image.rect()));
    return image;
}

static bool dark(const QImage& image, QPoint p) {
    return qGray(image.pixel(p)) < 80;
}

void TestMetafile::refusesWhatIsNotAMetafile_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("emf");
    const QByteArray emf = EmfBuilder(100, 100).record(43, {10, 10, 50, 50}).build();
    QTest::newRow("text named .wmf") << QByteArray("This is not a picture.\n") << false;
    QTest::newRow("text named .emf") << QByteArray(100, 'x') << true;
    QTest::newRow("truncated EMF header") << emf.first(60) << true;
    QByteArray signature = emf;
    signature[40] = 'X';
    QTest::newRow("EMF with a wrong signature") << signature << true;
    QByteArray pastEnd = emf;
    EmfBuilder::put(pastEnd, 0); // overwritten below
    pastEnd.chop(4);
    qToLittleEndian<quint32>(4000, pastEnd.data() + 88 + 4); // the rectangle claims 4000 bytes
    QTest::newRow("EMF record running past the end") << pastEnd << true;
    QByteArray wmf = WmfBuilder().record(0x041B, {50, 50, 10, 10}).build({0, 0, 100, 100});
    qToLittleEndian<quint32>(5000, wmf.data() + 22 + 18);
    QTest::newRow("WMF record running past the end") << wmf << false;
    QTest::newRow("truncated WMF header")
        << WmfBuilder().build({0, 0, 100, 100}).first(30) << false;
}

void TestMetafile::refusesWhatIsNotAMetafile() {
    QFETCH(QByteArray, data);
    QFETCH(bool, emf);
    try {
        Metafile::load(data, emf ? Metafile::Format::Emf : Metafile::Format::Wmf);
        QFAIL("accepted");
    } catch (const picture::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Metafile is not valid"));
    }
}

void TestMetafile::filledRectangleUnderMappingModes_data() {
    // Each draws a black filled rectangle that should cover device pixels
    // 20..60 of a 100 x 100 frame (target pixels 90..270).
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("emf");
    const qint32 blackBrush = 0x80000004;
    auto emf = [&](QList<QList<qint32>> setup, QList<qint32> rect) {
        EmfBuilder b(100, 100);
        b.record(37, {blackBrush});
        for (const auto& r : setup)
            b.record(quint32(r[0]), r.mid(1));
        b.record(43, rect);
        return b.build();
    };
    QTest::newRow("EMF MM_TEXT") << emf({}, {20, 20, 60, 60}) << true;
    QTest::newRow("EMF MM_ANISOTROPIC")
        << emf({{17, 8}, {9, 1000, 1000}, {11, 100, 100}}, {200, 200, 600, 600}) << true;
    QTest::newRow("EMF MM_ISOTROPIC keeps one scale")
        << emf({{17, 7}, {9, 1000, 500}, {11, 100, 100}}, {200, 200, 600, 600}) << true;
    // 0.1 mm units, y up: 96 dpi is 3.7795 pixels a millimetre.
    QTest::newRow("EMF MM_LOMETRIC") << emf({{17, 2}}, {53, -53, 159, -159}) << true;
    QTest::newRow("EMF MM_HIENGLISH") << emf({{17, 5}}, {208, -208, 625, -625}) << true;
    QTest::newRow("EMF world transform")
        << emf({{35, 0x40000000, 0, 0, 0x40000000, 0, 0}}, {10, 10, 30, 30})
        << true; // floats: 2.0 scale
    QTest::newRow("EMF window origin") << emf({{10, -10, -10}}, {10, 10, 50, 50}) << true;
    auto wmf = [](QList<QList<qint16>> setup, QList<qint16> rect, QList<qint16> bounds) {
        WmfBuilder b;
        b.record(0x02FC, {0, 0, 0, 0}); // black solid brush
        b.record(0x012D, {0});
        for (const auto& r : setup)
            b.record(quint16(r[0]), r.mid(1));
        b.record(0x041B, rect);
        return b.build(bounds);
    };
    QTest::newRow("WMF placeable") << wmf({}, {60, 60, 20, 20}, {0, 0, 100, 100}) << false;
    QTest::newRow("WMF placeable, window in other units")
        << wmf({{0x020B, 0, 0}, {0x020C, 1000, 1000}}, {600, 600, 200, 200}, {0, 0, 100, 100})
        << false;
    QTest::newRow("WMF placeable, a region selected after the brush")
        << wmf({{0x06FF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x012D, 1}}, {60, 60, 20, 20},
               {0, 0, 100, 100})
        << false;
    QTest::newRow("WMF plain, window sets the frame")
        << wmf({{0x020B, 0, 0}, {0x020C, 100, 100}}, {60, 60, 20, 20}, {}) << false;
}

void TestMetafile::filledRectangleUnderMappingModes() {
    QFETCH(QByteArray, file);
    QFETCH(bool, emf);
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf));
    QVERIFY(dark(image, QPoint(180, 180)));
    QVERIFY(dark(image, QPoint(100, 100)));
    QVERIFY(dark(image, QPoint(260, 260)));
    QVERIFY(!dark(image, QPoint(70, 70)));
    QVERIFY(!dark(image, QPoint(290, 290)));
    QCOMPARE(image.pixelColor(10, 440), QColor(Qt::white)); // nothing drawn elsewhere
}

void TestMetafile::dashedPen() {
    // PS_DASH pen, a horizontal line across the frame.
    const QByteArray file = EmfBuilder(100, 100)
                                .record(38, {1, 1, 0, 0, 0}) // pen 1: dash, width 0, black
                                .record(37, {1})
                                .record(27, {0, 50})
                                .record(54, {100, 50})
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    int transitions = 0;
    bool previous = dark(image, QPoint(0, 225));
    for (int x = 1; x < 450; ++x) {
        const bool now = dark(image, QPoint(x, 225)) || dark(image, QPoint(x, 226));
        transitions += now != previous;
        previous = now;
    }
    QVERIFY2(transitions >= 6, qPrintable(QString::number(transitions)));
}

void TestMetafile::clippedEllipse() {
    const QByteArray file = EmfBuilder(100, 100)
                                .record(37, {qint32(0x80000004)})
                                .record(30, {0, 0, 50, 100}) // keep the left half
                                .record(42, {10, 10, 90, 90})
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    QVERIFY(dark(image, QPoint(150, 225)));
    QCOMPARE(image.pixelColor(300, 225), QColor(Qt::white));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white)); // outside the ellipse
}

void TestMetafile::bitmapRecord() {
    // STRETCHDIBITS of a 2 x 2, 24-bit DIB (bottom-up: blue, white / red, green).
    QByteArray dib;
    for (quint32 v : {40u, 2u, 2u})
        EmfBuilder::put(dib, v);
    dib += QByteArray("\x01\x00\x18\x00", 4);
    dib += QByteArray(24, '\0');
    QByteArray bits;
    bits += QByteArray("\xff\x00\x00\xff\xff\xff\x00\x00", 8); // bottom row: blue, white, pad
    bits += QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8); // top row: red, green, pad
    const QList<qint32> fields{0,  0,  99,  99,                // bounds
                               0,  0,  0,   0,  2, 2,          // dest x, y, src x, y, cx, cy
                               80, 40, 120, 16, 0, 0x00CC0020, 100, 100};
    const QByteArray file = EmfBuilder(100, 100).record(81, fields, dib + bits).build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    const QColor topLeft = image.pixelColor(100, 100), topRight = image.pixelColor(350, 100);
    const QColor bottomLeft = image.pixelColor(100, 350);
    QVERIFY2(topLeft.red() > 200 && topLeft.green() < 60, qPrintable(topLeft.name()));
    QVERIFY2(topRight.green() > 200 && topRight.red() < 60, qPrintable(topRight.name()));
    QVERIFY2(bottomLeft.blue() > 200 && bottomLeft.red() < 60, qPrintable(bottomLeft.name()));
}

void TestMetafile::blitWithoutSource_data() {
    // A blit with no bitmap over the whole frame, a light grey brush selected:
    // what the middle of the picture becomes.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("emf");
    QTest::addColumn<QColor>("middle");
    const QColor grey(192, 192, 192);
    auto emf = [](quint32 rop) {
        QList<qint32> bitblt{0, 0, 99, 99, 0, 0, 100, 100, qint32(rop), 0, 0};
        bitblt +=
            {0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // xform, colours, no DIB
        return EmfBuilder(100, 100).record(37, {qint32(0x80000001)}).record(76, bitblt).build();
    };
    QTest::newRow("EMF BITBLT leaving the destination")
        << emf(0x00AA0029) << true << QColor(Qt::white);
    QTest::newRow("EMF BITBLT PATCOPY") << emf(0x00F00021) << true << grey;
    QTest::newRow("EMF BITBLT BLACKNESS") << emf(0x00000042) << true << QColor(Qt::black);
    QTest::newRow("EMF BITBLT DSTINVERT") << emf(0x00550009) << true << QColor(Qt::black);
    auto wmf = [](quint16 function, const QList<qint16>& params) {
        return WmfBuilder()
            .record(0x02FC, {0, qint16(0xC0C0), 0xC0, 0}) // light grey solid brush
            .record(0x012D, {0})
            .record(function, params)
            .build({0, 0, 100, 100});
    };
    // Raster operations are stored low word first.
    QTest::newRow("WMF PATBLT PATCOPY")
        << wmf(0x061D, {0x0021, 0x00F0, 100, 100, 0, 0}) << false << grey;
    QTest::newRow("WMF PATBLT leaving the destination")
        << wmf(0x061D, {0x0029, 0x00AA, 100, 100, 0, 0}) << false << QColor(Qt::white);
    QTest::newRow("WMF DIBBITBLT without a bitmap, PATCOPY")
        << wmf(0x0940, {0x0021, 0x00F0, 0, 0, 0, 100, 100, 0, 0}) << false << grey;
    QTest::newRow("WMF DIBSTRETCHBLT without a bitmap, WHITENESS over black")
        << WmfBuilder()
               .record(0x02FC, {0, 0, 0, 0}) // black brush
               .record(0x012D, {0})
               .record(0x041B, {100, 100, 0, 0})
               .record(0x0B41, {0x0062, 0x00FF, 0, 10, 10, 0, 0, 50, 50, 25, 25})
               .build({0, 0, 100, 100})
        << false << QColor(Qt::white);
}

void TestMetafile::blitWithoutSource() {
    QFETCH(QByteArray, file);
    QFETCH(bool, emf);
    QFETCH(QColor, middle);
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf));
    QCOMPARE(image.pixelColor(225, 225), middle);
}

void TestMetafile::textFollowsAnisotropicMapping() {
    // A window ten times wider than high on a square frame: text 50 units
    // high is squeezed across like the drawing, not drawn at its natural width.
    QByteArray logfont;
    for (qint32 v : {-50, 0, 0, 0, 400})
        EmfBuilder::put(logfont, quint32(v));
    logfont += QByteArray(8, '\0');
    QByteArray face(64, '\0');
    memcpy(face.data(), u"DejaVu Sans", 22);
    logfont += face;
    const QString text = QStringLiteral("WWWW");
    const QByteArray string(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QList<qint32> fields{0, 0, 99, 99, 1, 0, 0, 0, 0, 4, 76, 0, 0, 0, 0, 0, 0};
    const QByteArray file = EmfBuilder(100, 100)
                                .record(17, {8})
                                .record(9, {1000, 100})
                                .record(11, {100, 100})
                                .record(82, {1}, logfont)
                                .record(37, {1})
                                .record(18, {1})
                                .record(84, fields, string)
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    QRect ink;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 450; ++x)
            if (dark(image, QPoint(x, y)))
                ink |= QRect(x, y, 1, 1);
    // 50 units are 225 pixels down; four W about 200 units, 90 pixels across.
    QVERIFY2(ink.height() > 120, qPrintable(QString::number(ink.height())));
    QVERIFY2(ink.width() > 40 && ink.right() < 160, qPrintable(QString::number(ink.right())));
}

void TestMetafile::cjkTextRun() {
    QByteArray logfont;
    for (qint32 v : {-20, 0, 0, 0, 400})
        EmfBuilder::put(logfont, quint32(v));
    logfont += QByteArray("\x00\x00\x00\x86\x00\x00\x00\x00", 8); // charset GB2312
    QByteArray face(64, '\0');
    const QString simsun = QStringLiteral("SimSun");
    memcpy(face.data(), simsun.utf16(), simsun.size() * 2);
    logfont += face;
    const QString text = QStringLiteral("中文");
    QByteArray string(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // EMRTEXT: reference (10, 10), 2 chars, string at 76, no options, no dx
    QList<qint32> fields{0, 0, 99, 99, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0};
    const QByteArray file = EmfBuilder(100, 100)
                                .record(82, {3}, logfont)
                                .record(37, {3})
                                .record(18, {1}) // transparent
                                .record(84, fields, string)
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    // Glyphs right and below of (10, 10): 20 units high, two characters wide.
    int ink = 0, stray = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 450; ++x) {
            if (!dark(image, QPoint(x, y)))
                continue;
            const bool inside = x >= 40 && x < 260 && y >= 40 && y < 200;
            (inside ? ink : stray) += 1;
        }
    QVERIFY2(ink > 300, qPrintable(QString::number(ink)));
    QCOMPARE(stray, 0);
}

void TestMetafile::eightBitTextByCharset_data() {
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("SHIFTJIS_CHARSET") << 128 << QByteArray("\x93\xfa\x96\x7b") << u"日本"_qs;
    QTest::newRow("GB2312_CHARSET") << 134 << QByteArray("\xd6\xd0\xce\xc4") << u"中文"_qs;
    QTest::newRow("CHINESEBIG5_CHARSET") << 136 << QByteArray("\xa4\xa4\xa4\xe5") << u"中文"_qs;
    QTest::newRow("HANGUL_CHARSET") << 129 << QByteArray("\xc7\xd1") << u"한"_qs;
    QTest::newRow("RUSSIAN_CHARSET") << 204 << QByteArray("\xc0\xc1") << u"АБ"_qs;
    QTest::newRow("HEBREW_CHARSET") << 177 << QByteArray("\xf9") << u"ש"_qs;
    QTest::newRow("ANSI_CHARSET") << 0 << QByteArray("caf\xe9 \x80") << u"café €"_qs;
}

void TestMetafile::eightBitTextByCharset() {
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(picture::metafile::decodeText(bytes, charset), text);
}

void TestMetafile::cjkFacesShowWithStandIns_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("standIn");
    QTest::newRow("宋体") << u"宋体"_qs << 0 << u"AR PL UMing CN"_qs;
    QTest::newRow("SimSun") << u"SimSun"_qs << 1 << u"AR PL UMing CN"_qs;
    QTest::newRow("MS Mincho") << u"MS Mincho"_qs << 0 << u"Noto Serif CJK JP"_qs;
    QTest::newRow("ＭＳ ゴシック") << u"ＭＳ ゴシック"_qs << 128 << u"Noto Sans CJK JP"_qs;
    QTest::newRow("MS PGothic") << u"MS PGothic"_qs << 0 << u"Noto Sans CJK JP"_qs;
    QTest::newRow("any face, SHIFTJIS_CHARSET") << u"Arial"_qs << 128 << u"Noto Sans CJK JP"_qs;
    QTest::newRow("any face, GB2312_CHARSET") << u"Arial"_qs << 134 << u"Noto Serif CJK SC"_qs;
    QTest::newRow("Malgun Gothic") << u"Malgun Gothic"_qs << 0 << u"Noto Sans CJK KR"_qs;
    QTest::newRow("Century Gothic stays") << u"Century Gothic"_qs << 0 << u"Century Gothic"_qs;
    QTest::newRow("Arial stays") << u"Arial"_qs << 0 << u"Arial"_qs;
}

void TestMetafile::cjkFacesShowWithStandIns() {
    QFETCH(QString, face);
    QFETCH(int, charset);
    QFETCH(QString, standIn);
    picture::metafile::GdiFont font;
    font.face = face;
    font.charset = charset;
    QCOMPARE(picture::metafile::faceFor(font), standIn);
}

void TestMetafile::savedStateComesBack() {
    const QByteArray file = EmfBuilder(100, 100)
                                .record(37, {qint32(0x80000004)})
                                .record(33, {})
                                .record(37, {qint32(0x80000005)}) // null brush
                                .record(34, {-1})
                                .record(43, {20, 20, 60, 60})
                                .build();
    QVERIFY(dark(render(Metafile::load(file, Metafile::Format::Emf)), QPoint(180, 180)));
}

void TestMetafile::corpus_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expect");
    QTest::addColumn<QString>("reference");
    QFile list(testpaths::corpusDir() + QStringLiteral("/expected.tsv"));
    if (!list.open(QIODevice::ReadOnly))
        QSKIP("the picture corpus is not present");
    const QStringList header =
        QString::fromUtf8(list.readLine()).trimmed().split(QLatin1Char('\t'));
    const int path = header.indexOf(u"path"), format = header.indexOf(u"format"),
              expect = header.indexOf(u"expect"), reference = header.indexOf(u"reference");
    while (!list.atEnd()) {
        const QStringList row =
            QString::fromUtf8(list.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (row.size() <= reference || (row[format] != u"emf" && row[format] != u"wmf"))
            continue;
        QTest::newRow(qPrintable(row[path]))
            << row[path] << row[expect] << row[reference].section(QLatin1Char(' '), 0, 0);
    }
}

// Renderings compared as 64 x 64 greyscale (other renderers anti-alias, and
// GDI+ differs from GDI in details; the overall picture must agree).
static QImage reduced(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

static double meanDifference(const QImage& x, const QImage& y) {
    double sum = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col)
            sum += std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col]));
    return sum / (64.0 * 64.0 * 255.0);
}

// How much of the reference's difference from a blank page the rendering
// accounts for: 1 is the same picture, 0 no better than drawing nothing.
// (A plain 1 - difference scores a blank page highly on mostly white
// drawings.)
static double similarity(const QImage& rendering, const QImage& reference) {
    const QImage ref = reduced(reference);
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(255);
    const double fromBlank = meanDifference(blank, ref);
    if (fromBlank <= 0)
        return 1;
    return 1.0 - meanDifference(reduced(rendering), ref) / fromBlank;
}

void TestMetafile::corpus() {
    QFETCH(QString, path);
    QFETCH(QString, expect);
    QFETCH(QString, reference);
    QFile file(testpaths::corpusDir() + u'/' + path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto format = path.endsWith(u".emf") ? Metafile::Format::Emf : Metafile::Format::Wmf;
    std::shared_ptr<const Metafile> metafile;
    QString error;
    try {
        metafile = Metafile::load(data, format);
    } catch (const picture::Error& e) {
        error = e.message();
    }
    if (expect == u"fails") {
        QCOMPARE(error, QStringLiteral("Metafile is not valid"));
        return;
    }
    if (expect == u"either" && !error.isEmpty()) {
        QCOMPARE(error, QStringLiteral("Metafile is not valid"));
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QImage image = render(metafile);
    if (reference.isEmpty())
        return;
    // It drew something.
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(drawn > 50);
    const QImage expected(testpaths::corpusDir() + u'/' + reference);
    QVERIFY(!expected.isNull());
    const double s = similarity(image, expected);
    qInfo("%s: similarity %.3f", qPrintable(path), s);
    // The references come from GDI and GDI+ through other programs, whose
    // framing can differ (one frames a placeable WMF by what it draws rather
    // than by its bounds). A rendering that looks the same as its reference
    // but for anti-aliasing and one-pixel shifts of thin lines scores about
    // 0.7; the test charts, dense with hairlines and small text, 0.5 to 0.6.
    // A chart with a third of its panels missing scored 0.36, a blank page 0.
    QVERIFY2(s >= 0.45, qPrintable(QString::number(s)));
}

// A LOGFONTW: em height, escapement and face.
static QByteArray logFont(qint32 height, qint32 escapement = 0,
                          const QString& face = QStringLiteral("DejaVu Sans"), qint32 width = 0) {
    QByteArray logfont;
    for (qint32 v : {height, width, escapement, escapement, 400})
        EmfBuilder::put(logfont, quint32(v));
    logfont += QByteArray(8, '\0');
    QByteArray name(64, '\0');
    memcpy(name.data(), face.utf16(), std::min<qsizetype>(31, face.size()) * 2);
    return logfont + name;
}

// EXTTEXTOUTW at (x, y) with optional advances: its fields and its tail.
static void emfText(EmfBuilder& emf, qint32 x, qint32 y, const QString& text,
                    const QList<qint32>& dx = {}) {
    QByteArray tail(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    while (tail.size() % 4)
        tail += '\0';
    const qint32 offDx = dx.isEmpty() ? 0 : 76 + qint32(tail.size());
    for (qint32 d : dx)
        EmfBuilder::put(tail, quint32(d));
    emf.record(84, {0, 0, 99, 99, 1, 0, 0, x, y, qint32(text.size()), 76, 0, 0, 0, 0, 0, offDx},
               tail);
}

// WMF EXTTEXTOUT of 8-bit text at (x, y) with optional advances.
static void wmfText(WmfBuilder& wmf, qint16 x, qint16 y, const QByteArray& text,
                    const QList<qint16>& dx = {}) {
    QByteArray tail = text;
    if (tail.size() % 2)
        tail += '\0';
    for (qint16 d : dx)
        WmfBuilder::put16(tail, quint16(d));
    wmf.record(0x0A32, {y, x, qint16(text.size()), 0}, tail);
}

// WMF CREATEFONTINDIRECT of an em height, escapement and face.
static void wmfFont(WmfBuilder& wmf, qint16 height, qint16 escapement, const QByteArray& face) {
    wmf.record(0x02FB, {height, 0, escapement, escapement, 400, 0, 0, 0, 0}, face + '\0');
}

void TestMetafile::textOfDegenerateSizePlaysSafely_data() {
    QTest::addColumn<bool>("emf");
    QTest::addColumn<bool>("positioned");
    QTest::addColumn<int>("escapement");
    QTest::addColumn<int>("side");
    for (bool emf : {true, false})
        for (bool positioned : {false, true})
            for (int escapement : {0, 900, 450})
                for (int side : {16, 96, 150, 450, 1406})
                    QTest::addRow("%s %s %d/10 deg at %d px", emf ? "EMF" : "WMF",
                                  positioned ? "with dx" : "plain", escapement, side)
                        << emf << positioned << escapement << side;
}

// A frame one logical unit wide and 858 high: on a square target a glyph is
// a pixel or two high and hundreds of times as wide. FreeType's rasteriser
// overflowed on such glyphs and Qt then crashed; the text must play safely
// and the records after it still draw. (Text stretched less far still shows:
// see textFollowsAnisotropicMapping.)
void TestMetafile::textOfDegenerateSizePlaysSafely() {
    QFETCH(bool, emf);
    QFETCH(bool, positioned);
    QFETCH(int, escapement);
    QFETCH(int, side);
    QByteArray file;
    if (emf) {
        EmfBuilder b(100, 100);
        b.record(17, {8}).record(9, {1, 858}).record(11, {100, 100});
        b.record(82, {1}, logFont(-16, escapement)).record(37, {1}).record(18, {1});
        emfText(b, 0, 100, QStringLiteral("Metafile text"),
                positioned ? QList<qint32>(13, 1) : QList<qint32>{});
        b.record(37, {qint32(0x80000004)}).record(43, {0, 429, 1, 858});
        file = b.build();
    } else {
        WmfBuilder b;
        wmfFont(b, -16, qint16(escapement), "DejaVu Sans");
        b.record(0x012D, {0}).record(0x0102, {1});
        wmfText(b, 0, 100, "Metafile text", positioned ? QList<qint16>(13, 1) : QList<qint16>{});
        b.record(0x02FC, {0, 0, 0, 0}).record(0x012D, {1}); // a black brush
        b.record(0x041B, {858, 1, 429, 0});
        file = b.build({0, 0, 1, 858});
    }
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf),
               QSize(side, side));
    // The rectangle after the text covers the lower half.
    QVERIFY(dark(image, QPoint(side / 2, side * 3 / 4)));
}

void TestMetafile::regionsFilledAndFramed_data() {
    // An L of two rectangles on a 100 x 100 frame drawn at 450 px: the
    // bar (10,10)-(90,40) and the leg (10,40)-(40,90). Framed 5 units wide
    // and high, the band inside the L's edge is black and its inside white.
    QTest::addColumn<bool>("framed");
    QTest::addColumn<int>("repeats"); // extra copies of the bar
    for (const bool framed : {false, true})
        for (const int repeats : {0, 300}) // few rectangles, and over 256
            QTest::addRow("%s, %d rectangles", framed ? "framed" : "filled", 2 + repeats)
                << framed << repeats;
}

void TestMetafile::regionsFilledAndFramed() {
    QFETCH(bool, framed);
    QFETCH(int, repeats);
    QList<qint32> rects{10, 40, 40, 90};
    for (int i = 0; i <= repeats; ++i)
        rects << QList<qint32>{10, 10, 90, 40};
    const qint32 count = qint32(rects.size() / 4);
    QList<qint32> fields{10, 10, 90, 90, 32 + count * 16, qint32(0x80000004)}; // black brush
    if (framed)
        fields << 5 << 5;
    fields << 32 << 1 << count << count * 16 << 10 << 10 << 90 << 90 << rects;
    const QImage image = render(Metafile::load(
        EmfBuilder(100, 100).record(framed ? 72 : 71, fields).build(), Metafile::Format::Emf));
    const auto at = [](double x, double y) { return QPointF(x, y).toPoint() * 9 / 2; };
    // Inside the frame's band: along the bar's top, the leg's left and
    // right, and the bar's bottom beside the leg.
    for (const QPoint p : {at(50, 12), at(12, 60), at(37, 60), at(60, 38)})
        QVERIFY2(dark(image, p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    // Inside the L, away from its edge: black when filled, white when framed.
    for (const QPoint p : {at(60, 25), at(25, 65)})
        QCOMPARE(dark(image, p), !framed);
    // Outside the L.
    for (const QPoint p : {at(60, 60), at(5, 5), at(95, 25)})
        QVERIFY(!dark(image, p));
}

// Files that once crashed or hung the player (crafted, or found by fuzzing)
// and the corpus's regression files: each loads or is refused with the
// format's message, and plays at every size from a preview to a print.
void TestMetafile::regressionFilesPlay_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    QStringList files;
    for (const QString& root :
         {testpaths::sourceDir() + QStringLiteral("/picture/metafile/fuzz/regressions"),
          testpaths::corpusDir() + QStringLiteral("/emf/regressions"),
          testpaths::corpusDir() + QStringLiteral("/wmf/regressions")}) {
        QDirIterator it(root, {QStringLiteral("*.emf"), QStringLiteral("*.wmf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    // The files of our own are always there.
    QVERIFY(files.size() >= 3);
    for (const QString& path : files)
        for (int side : {16, 96, 150, 450, 1406})
            QTest::addRow("%s at %d px", qPrintable(QFileInfo(path).fileName()), side)
                << path << side;
}

void TestMetafile::regressionFilesPlay() {
    QFETCH(QString, path);
    QFETCH(int, side);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<const Metafile> metafile;
    try {
        metafile = Metafile::load(data, path.endsWith(u".emf") ? Metafile::Format::Emf
                                                               : Metafile::Format::Wmf);
    } catch (const picture::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Metafile is not valid"));
        return;
    }
    const QImage image = render(metafile, QSize(side, side));
    QCOMPARE(image.size(), QSize(side, side));
    // Not a speed target (see bench/metafile): a bound that catches a hang.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

void TestMetafile::positionedCharactersEachShow_data() {
    QTest::addColumn<bool>("emf");
    QTest::addColumn<QString>("text");
    for (bool emf : {true, false})
        for (const QString& text : {u"Metafile office"_qs, u"file flow"_qs, u"ffi ffl fj"_qs})
            QTest::addRow("%s %s", emf ? "EMF" : "WMF", qPrintable(text)) << emf << text;
}

// Characters placed one by one by the record's advances are drawn one by
// one: a ligature (DejaVu Sans has fi, fl, ffi, ffl) would put the pair's
// glyph in the first cell and leave the second empty.
void TestMetafile::positionedCharactersEachShow() {
    QFETCH(bool, emf);
    QFETCH(QString, text);
    constexpr int cell = 28, top = 100, em = 40;
    QByteArray file;
    if (emf) {
        EmfBuilder b(450, 450);
        b.record(82, {1}, logFont(-em)).record(37, {1}).record(18, {1});
        emfText(b, 10, top, text, QList<qint32>(text.size(), cell));
        file = b.build();
    } else {
        WmfBuilder b;
        wmfFont(b, -em, 0, "DejaVu Sans");
        b.record(0x012D, {0}).record(0x0102, {1});
        wmfText(b, 10, top, text.toLatin1(), QList<qint16>(text.size(), cell));
        file = b.build({0, 0, 450, 450});
    }
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ')
            continue;
        int ink = 0;
        for (int y = top; y < top + em; ++y)
            for (int x = 10 + int(i) * cell; x < 10 + int(i + 1) * cell; ++x)
                ink += dark(image, QPoint(x, y));
        QVERIFY2(
            ink >= 20,
            qPrintable(
                QStringLiteral("%1 (character %2): %3 dark pixels").arg(text[i]).arg(i).arg(ink)));
    }
}

void TestMetafile::textIsNotShapedIntoLigatures_data() {
    QTest::addColumn<QString>("word");
    for (const QString& word : {u"file"_qs, u"flow"_qs, u"office"_qs})
        QTest::addRow("%s", qPrintable(word)) << word;
}

// GDI draws text without advances as its characters' own glyphs, side by
// side: a word drawn whole looks like its letters drawn one at a time at
// their advances.
void TestMetafile::textIsNotShapedIntoLigatures() {
    QFETCH(QString, word);
    constexpr int em = 60, left = 20, top = 100;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(em);
    const QFontMetricsF metrics(font);
    EmfBuilder whole(450, 450), letters(450, 450);
    // Ten logical units a pixel, so that the letters' places keep their
    // fractions.
    for (EmfBuilder* b : {&whole, &letters})
        b->record(17, {8})
            .record(9, {4500, 4500})
            .record(11, {450, 450})
            .record(82, {1}, logFont(-em * 10))
            .record(37, {1})
            .record(18, {1});
    emfText(whole, left * 10, top * 10, word);
    double x = left;
    for (QChar c : word) {
        emfText(letters, qint32(std::lround(x * 10)), top * 10, QString(c));
        x += metrics.horizontalAdvance(c);
    }
    const QImage a = render(Metafile::load(whole.build(), Metafile::Format::Emf));
    const QImage b = render(Metafile::load(letters.build(), Metafile::Format::Emf));
    int differ = 0, ink = 0;
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 450; ++x) {
            ink += dark(b, QPoint(x, y));
            differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
        }
    QVERIFY(ink > 200);
    QVERIFY2(differ < ink / 50, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(ink)));
}

void TestMetafile::ligaturesLaidOutByTheProducerShow_data() {
    // The text as the producer shaped it, a piece a glyph; each piece's
    // advance goes to its first character, times `share`, and its other
    // characters get none (as Inkscape writes them). `joined`: the pieces
    // show as one glyph each; otherwise each character shows at its place.
    QTest::addColumn<bool>("emf");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("joined");
    QTest::addColumn<int>("em");
    const struct {
        const char* name;
        QStringList pieces;
        double share;
        bool joined;
    } rows[] = {
        {"fi in Metafile",
         {u"M"_qs, u"e"_qs, u"t"_qs, u"a"_qs, u"fi"_qs, u"l"_qs, u"e"_qs},
         1,
         true},
        {"fl", {u"fl"_qs, u"o"_qs, u"w"_qs}, 1, true},
        {"ffi", {u"o"_qs, u"ffi"_qs, u"c"_qs, u"e"_qs}, 1, true},
        {"ffl", {u"w"_qs, u"a"_qs, u"ffl"_qs, u"e"_qs}, 1, true},
        {"ff", {u"o"_qs, u"ff"_qs, u"s"_qs}, 1, true},
        {"fi after f", {u"o"_qs, u"f"_qs, u"fi"_qs, u"c"_qs, u"e"_qs}, 1, true},
        // The first letter's advance is not the ligature's: as placed.
        {"fi a fifth short",
         {u"M"_qs, u"e"_qs, u"t"_qs, u"a"_qs, u"fi"_qs, u"l"_qs, u"e"_qs},
         0.8,
         false},
        {"fi a fifth long", {u"a"_qs, u"fi"_qs, u"l"_qs, u"e"_qs}, 1.2, false},
        // The font has no such ligature: as placed.
        {"fj", {u"a"_qs, u"fj"_qs, u"o"_qs}, 1, false},
        {"two letters on one place", {u"Me"_qs, u"ta"_qs}, 1, false},
    };
    // Glyphs of 40 pixels are drawn as glyphs, of 80 as outlines.
    for (bool emf : {true, false})
        for (int em : {40, 80})
            for (const auto& row : rows)
                QTest::addRow("%s %d px %s", emf ? "EMF" : "WMF", em, row.name)
                    << emf << row.pieces << row.share << row.joined << em;
}

// A producer that shaped its text gives a ligature's advance to its first
// letter and nothing to the others: the ligature is drawn there, as Qt
// shapes it, rather than letter by letter ("Metaf le", its i on the l).
void TestMetafile::ligaturesLaidOutByTheProducerShow() {
    QFETCH(bool, emf);
    QFETCH(QStringList, pieces);
    QFETCH(double, share);
    QFETCH(bool, joined);
    QFETCH(int, em);
    // Five inches, so that the EMF frame in hundredths of a millimetre is
    // exact: one pixel is ten logical units.
    constexpr int side = 480, left = 20, top = 100;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(em);
    font.setKerning(false);
    const QFontMetricsF metrics(font);
    if (joined)
        for (const QString& piece : pieces) {
            QTextLayout layout(piece, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (piece.size() > 1 && (runs.size() != 1 || runs[0].glyphIndexes().size() != 1))
                QSKIP(qPrintable(QStringLiteral("DejaVu Sans here has no ligature ") + piece));
        }
    // Advances in tenths of a pixel, whole numbers as in a file.
    QString text;
    QList<qint32> dx;
    for (const QString& piece : pieces) {
        text += piece;
        const double factor = piece.size() > 1 ? share : 1;
        dx << qint32(std::lround(metrics.horizontalAdvance(piece) * factor * 10));
        dx << QList<qint32>(piece.size() - 1, 0);
    }
    QByteArray file;
    if (emf) {
        EmfBuilder b(side, side);
        b.record(17, {8})
            .record(9, {side * 10, side * 10})
            .record(11, {side, side})
            .record(82, {1}, logFont(-em * 10))
            .record(37, {1})
            .record(18, {1});
        emfText(b, left * 10, top * 10, text, dx);
        file = b.build();
    } else {
        WmfBuilder b;
        wmfFont(b, -em * 10, 0, "DejaVu Sans");
        b.record(0x012D, {0}).record(0x0102, {1});
        wmfText(b, left * 10, top * 10, text.toLatin1(), QList<qint16>(dx.cbegin(), dx.cend()));
        file = b.build({0, 0, side * 10, side * 10});
    }
    const QImage played = render(
        Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf), {side, side});

    // What should show, and what the other way of drawing would show: the
    // pieces shaped by Qt, or each character alone, at the file's places.
    const auto draw = [&](bool whole) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Large glyphs as the player draws them: filled outlines.
        const auto show = [&](double x, const QString& glyph) {
            const QPointF at(x, top + metrics.ascent());
            if (em <= 64) {
                painter.drawText(at, glyph);
                return;
            }
            QPainterPath outline;
            outline.addText(at, font, glyph);
            painter.fillPath(outline, Qt::black);
        };
        double x = left;
        qsizetype i = 0;
        for (const QString& piece : pieces)
            for (qsizetype j = 0; j < piece.size(); ++j, ++i) {
                if (whole && j == 0)
                    show(x, piece);
                else if (!whole)
                    show(x, QString(piece[j]));
                x += dx[i] / 10.0;
            }
        return image;
    };
    const QImage expected = draw(joined), other = draw(!joined);
    int ink = 0, differ = 0, otherDiffer = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            ink += dark(expected, QPoint(x, y));
            differ += std::abs(qGray(played.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96;
            otherDiffer += std::abs(qGray(other.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96;
        }
    QVERIFY(ink > 200);
    QVERIFY2(differ < ink / 50, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(ink)));
    // The two ways differ here, so the comparison tells them apart.
    QVERIFY2(otherDiffer > ink / 20,
             qPrintable(QStringLiteral("%1 of %2").arg(otherDiffer).arg(ink)));
}

void TestMetafile::wmfWithoutWindowIsFramedByItsDrawing_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("size");
    WmfBuilder rectangle;
    rectangle.record(0x041B, {200, 300, 100, 100}); // bottom, right, top, left
    QTest::newRow("rectangle") << rectangle.build() << QSize(200, 100);
    WmfBuilder polygon;
    polygon.record(0x0324, {3, 50, 40, 250, 40, 150, 340});
    QTest::newRow("polygon") << polygon.build() << QSize(200, 300);
    WmfBuilder blit; // PATBLT of BLACKNESS: rop, height, width, y, x
    blit.record(0x061D, {0x0042, 0x0000, 30, 120, 10, 10});
    QTest::newRow("pattern blit") << blit.build() << QSize(120, 30);
    WmfBuilder nothing; // a blit that leaves the destination: nothing drawn
    nothing.record(0x061D, {0x0029, 0x00AA, 30, 120, 10, 10});
    nothing.record(0x041B, {20, 20, 10, 10});
    QTest::newRow("only what draws counts") << nothing.build() << QSize(10, 10);
}

// A WMF that is not placeable and sets no window is framed by the box of
// what its records draw, measured without drawing.
void TestMetafile::wmfWithoutWindowIsFramedByItsDrawing() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QCOMPARE(Metafile::load(file, Metafile::Format::Wmf)->sizeInPixels(), size);
}

namespace {
QStringList g_records;
QtMessageHandler g_previous = nullptr;
void noteRecord(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "morvane.metafile") == 0)
        g_records << text;
    else
        g_previous(type, context, text);
}
} // namespace

// With its diagnostics on, the player names each record it plays and says
// which it leaves unplayed.
void TestMetafile::recordsAreNamedWhenAsked() {
    const QByteArray emf = EmfBuilder(100, 100)
                               .record(43, {10, 10, 90, 90}) // EMR_RECTANGLE
                               .record(98, {2})              // EMR_SETICMMODE: no visible effect
                               .build();
    const QByteArray wmf = WmfBuilder().record(0x041B, {90, 90, 10, 10}).build({0, 0, 100, 100});
    QLoggingCategory::setFilterRules(QStringLiteral("morvane.metafile.debug=true"));
    g_previous = qInstallMessageHandler(noteRecord);
    render(Metafile::load(emf, Metafile::Format::Emf));
    render(Metafile::load(wmf, Metafile::Format::Wmf));
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(g_records.filter(QRegularExpression("^U_EMR_RECTANGLE .*bytes\\)$")).size() == 1,
             qPrintable(g_records.join(u'\n')));
    QVERIFY2(g_records.filter(QRegularExpression("^U_EMR_SETICMMODE .*: not played$")).size() == 1,
             qPrintable(g_records.join(u'\n')));
    QVERIFY2(!g_records.filter(QRegularExpression("^U_WMR_RECTANGLE .*bytes\\)$")).isEmpty(),
             qPrintable(g_records.join(u'\n')));
}

// Records holding the ends of their fields' ranges. Under the sanitizer
// build any overflow, negation or conversion out of range in the player
// stops the test.

static_assert(picture::metafile::negated(std::numeric_limits<qint32>::min()) == 2147483648LL);
static_assert(picture::metafile::magnitude(std::numeric_limits<qint64>::min()) ==
              0x8000000000000000ULL);

void TestMetafile::roundingSaturates_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    constexpr int lowest = std::numeric_limits<int>::min(),
                  highest = std::numeric_limits<int>::max();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("0.4") << 0.4 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("-0.5") << -0.5 << -1;
    QTest::newRow("2.5") << 2.5 << 3;
    QTest::newRow("-2.5") << -2.5 << -3;
    QTest::newRow("just under the highest") << 2147483646.6 << highest;
    QTest::newRow("the highest and a bit") << 2147483647.4 << highest;
    QTest::newRow("2^31") << 2147483648.0 << highest;
    QTest::newRow("1e300") << 1e300 << highest;
    QTest::newRow("infinity") << inf << highest;
    QTest::newRow("the lowest") << -2147483648.0 << lowest;
    QTest::newRow("below the lowest") << -2147483648.6 << lowest;
    QTest::newRow("-1e300") << -1e300 << lowest;
    QTest::newRow("-infinity") << -inf << lowest;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

// The player's one way from a double to an int: rounded as std::lround
// rounds, and held at the ends of the range instead of wrapping.
void TestMetafile::roundingSaturates() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(picture::metafile::roundSaturated<int>(value), rounded);
}

namespace {

constexpr qint32 kMin32 = std::numeric_limits<qint32>::min();
constexpr qint32 kMax32 = std::numeric_limits<qint32>::max();
const QList<qint32> kExtremes32{0, 1, -1, kMin32, kMax32};
const QList<qint16> kExtremes16{0, 1, -1, -32768, 32767};
const QList<quint32> kCounts{0, 1, 65537, 0x80000000u, 0xFFFFFFFFu};
const QList<float> kFloats{std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(),
                           0.0f,
                           1e30f};

qint32 bitsOf(float f) {
    return std::bit_cast<qint32>(f);
}

// A LOGFONTW of height, width, escapement, orientation and weight.
QByteArray logFontOf(const QList<qint32>& fields) {
    QByteArray logfont;
    for (qint32 v : fields)
        EmfBuilder::put(logfont, quint32(v));
    logfont += QByteArray(8, '\0');
    QByteArray name(64, '\0');
    const QString face = QStringLiteral("DejaVu Sans");
    memcpy(name.data(), face.utf16(), face.size() * 2);
    return logfont + name;
}

// The fields of the EMF text records; offsets of 0 are where the string and
// the advances are.
struct EmfText {
    qint32 x = 10, y = 40;
    quint32 chars = 4;
    quint32 offString = 0;
    quint32 options = 0;
    QList<qint32> box{0, 0, 99, 99};
    qint32 advance = 9;
    quint32 offDx = 0;
};

// "Text" in each EMF text record: EXTTEXTOUTW and A, POLYTEXTOUTW and A with
// two strings, SMALLTEXTOUT of 16- and 8-bit characters.
void emfTextRecords(EmfBuilder& b, const EmfText& t) {
    const QString text = QStringLiteral("Text");
    for (bool wide : {true, false}) {
        QByteArray tail =
            wide ? QByteArray(reinterpret_cast<const char*>(text.utf16()), 8) : text.toLatin1();
        const qint32 dxAt = 76 + qint32(tail.size());
        for (int i = 0; i < 4; ++i)
            EmfBuilder::put(tail, quint32(t.advance));
        b.record(wide ? 84 : 83,
                 {0, 0, 99, 99, 1, 0, 0, t.x, t.y, qint32(t.chars),
                  qint32(t.offString ? t.offString : 76), qint32(t.options), t.box[0], t.box[1],
                  t.box[2], t.box[3], qint32(t.offDx ? t.offDx : quint32(dxAt))},
                 tail);
        QList<qint32> poly{0, 0, 99, 99, 1, 0, 0, 2};
        QByteArray strings;
        for (int i = 0; i < 2; ++i) {
            const qint32 at = 40 + 2 * 40 + qint32(strings.size());
            strings +=
                wide ? QByteArray(reinterpret_cast<const char*>(text.utf16()), 8) : text.toLatin1();
            const qint32 dx = 40 + 2 * 40 + qint32(strings.size());
            for (int j = 0; j < 4; ++j)
                EmfBuilder::put(strings, quint32(t.advance));
            poly << t.x << t.y << qint32(t.chars) << qint32(t.offString ? t.offString : at)
                 << qint32(t.options) << t.box << qint32(t.offDx ? t.offDx : quint32(dx));
        }
        b.record(wide ? 97 : 96, poly, strings);
        const quint32 small = t.options | (wide ? 0 : 0x200);
        QList<qint32> fields{t.x, t.y, qint32(t.chars), qint32(small), 1, 0, 0};
        if (!(small & 0x100))
            fields << t.box;
        b.record(108, fields,
                 wide ? QByteArray(reinterpret_cast<const char*>(text.utf16()), 8)
                      : text.toLatin1());
    }
}

// Lines, a polyline, a rectangle and arcs with the current pen.
void emfStrokes(EmfBuilder& b) {
    QByteArray points;
    for (qint16 v : {5, 5, 50, 90, 95, 5})
        WmfBuilder::put16(points, quint16(v));
    b.record(27, {10, 10}).record(54, {90, 90}).record(43, {20, 20, 80, 80});
    b.record(87, {0, 0, 99, 99, 3}, points);
    b.record(45, {10, 10, 90, 90, 90, 50, 10, 50});
    b.record(41, {50, 50, 30, bitsOf(30), bitsOf(120)});
}

// What the EMF rows hold sits between SaveDC and RestoreDC; a blue
// rectangle drawn after it must show.
QByteArray emfRow(const std::function<void(EmfBuilder&)>& records) {
    EmfBuilder b(100, 100);
    b.record(33, {});
    records(b);
    b.record(34, {-1});
    b.record(39, {9, 0, 0x00FF0000, 0}).record(37, {9}).record(37, {qint32(0x80000008)});
    b.record(43, {50, 50, 90, 90});
    return b.build();
}

struct WmfText {
    qint16 x = 10, y = 40;
    qint16 count = 4;
    quint16 options = 0;
    QList<qint16> box{0, 0, 99, 99};
    qint16 advance = 9;
};

// "Text" in each WMF text record: EXTTEXTOUT with and without a box, TEXTOUT.
void wmfTextRecords(WmfBuilder& b, const WmfText& t) {
    for (quint16 options : {t.options, quint16(t.options | 0x6)}) {
        QByteArray tail;
        if (options & 0x6)
            for (qint16 v : t.box)
                WmfBuilder::put16(tail, quint16(v));
        tail += "Text";
        for (int i = 0; i < 4; ++i)
            WmfBuilder::put16(tail, quint16(t.advance));
        b.record(0x0A32, {t.y, t.x, t.count, qint16(options)}, tail);
    }
    QByteArray tail = "Text";
    WmfBuilder::put16(tail, quint16(t.y));
    WmfBuilder::put16(tail, quint16(t.x));
    b.record(0x0521, {t.count}, tail);
}

void wmfStrokes(WmfBuilder& b) {
    b.record(0x0214, {10, 10}).record(0x0213, {90, 90}).record(0x041B, {80, 80, 20, 20});
    b.record(0x0325, {3, 5, 5, 50, 90, 95, 5});
    b.record(0x0817, {50, 10, 50, 90, 90, 90, 10, 10});
}

// As emfRow; the records may leave objects in the first four slots.
QByteArray wmfRow(const std::function<void(WmfBuilder&)>& records) {
    WmfBuilder b;
    b.record(0x001E, {});
    records(b);
    b.record(0x0127, {-1});
    for (qint16 slot = 0; slot < 4; ++slot)
        b.record(0x01F0, {slot});
    b.record(0x02FC, {0, 0, 0x00FF, 0}).record(0x012D, {0}); // blue brush
    b.record(0x02FA, {5, 0, 0, 0, 0}).record(0x012D, {1});   // null pen
    b.record(0x041B, {90, 90, 50, 50});
    return b.build({0, 0, 100, 100});
}

} // namespace

void TestMetafile::recordsOfExtremeValuesPlay_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("emf");
    const QStringList fontFields{u"height"_qs, u"width"_qs, u"escapement"_qs, u"orientation"_qs,
                                 u"weight"_qs};
    for (qsizetype field = 0; field < fontFields.size(); ++field) {
        for (qint32 v : kExtremes32) {
            QList<qint32> fields{-16, 0, 0, 0, 400};
            fields[field] = v;
            QTest::addRow("EMF font %s %d", qPrintable(fontFields[field]), v)
                << emfRow([&](EmfBuilder& b) {
                       b.record(82, {1}, logFontOf(fields)).record(37, {1}).record(18, {1});
                       for (qint32 align : {0, 0x18, 0x6 | 0x1}) { // top, baseline, centre + CP
                           b.record(22, {align});
                           emfTextRecords(b, {});
                       }
                   })
                << true;
        }
        for (qint16 v : kExtremes16) {
            QList<qint16> fields{-16, 0, 0, 0, 400, 0, 0, 0, 0};
            fields[field] = v;
            QTest::addRow("WMF font %s %d", qPrintable(fontFields[field]), v)
                << wmfRow([&](WmfBuilder& b) {
                       b.record(0x02FB, fields, "DejaVu Sans").record(0x012D, {0});
                       b.record(0x0102, {1});
                       for (qint16 align : {0, 0x18, 0x6 | 0x1}) {
                           b.record(0x012E, {align});
                           wmfTextRecords(b, {});
                       }
                   })
                << false;
        }
    }
    const auto addEmfText = [](const char* field, qint64 v, const EmfText& t) {
        QTest::addRow("EMF text %s %lld", field, v) << emfRow([&](EmfBuilder& b) {
            b.record(82, {1}, logFontOf({-16, 0, 0, 0, 400})).record(37, {1});
            emfTextRecords(b, t);
        }) << true;
    };
    for (qint32 v : kExtremes32) {
        EmfText t;
        t.x = t.y = v;
        addEmfText("reference", v, t);
        t = {};
        t.advance = v;
        addEmfText("advances", v, t);
        t.options = 0x2000; // ETO_PDY: pairs of advances
        addEmfText("advances by pairs", v, t);
        t = {};
        t.options = 0x6; // opaque and clipped
        t.box = {v, v, 50, 50};
        addEmfText("box", v, t);
    }
    for (quint32 v : kCounts) {
        EmfText t;
        t.chars = v;
        addEmfText("characters", v, t);
        t = {};
        t.offString = v;
        addEmfText("string offset", v, t);
        t = {};
        t.offDx = v;
        addEmfText("advances offset", v, t);
        t = {};
        t.options = v;
        addEmfText("options", v, t);
    }
    const auto addWmfText = [](const char* field, qint64 v, const WmfText& t) {
        QTest::addRow("WMF text %s %lld", field, v) << wmfRow([&](WmfBuilder& b) {
            b.record(0x02FB, {-16, 0, 0, 0, 400, 0, 0, 0, 0}, "DejaVu Sans");
            b.record(0x012D, {0});
            wmfTextRecords(b, t);
        }) << false;
    };
    for (qint16 v : kExtremes16) {
        WmfText t;
        t.x = t.y = v;
        addWmfText("reference", v, t);
        t = {};
        t.count = v;
        addWmfText("count", v, t);
        t = {};
        t.advance = v;
        addWmfText("advances", v, t);
        t = {};
        t.box = {v, v, 50, 50};
        addWmfText("box", v, t);
        t = {};
        t.options = quint16(v);
        addWmfText("options", v, t);
    }
    for (qint32 v : kExtremes32) {
        for (qint32 style : {0, 1, 0x1200}) // solid; dashed; square caps, bevel joins
            QTest::addRow("EMF CREATEPEN width %d style 0x%x", v, style)
                << emfRow([&](EmfBuilder& b) {
                       b.record(38, {1, style, v, v, 0x0000FF}).record(37, {1});
                       emfStrokes(b);
                   })
                << true;
    }
    for (quint32 v : kCounts)
        QTest::addRow("EMF EXTCREATEPEN width %u", v) << emfRow([&](EmfBuilder& b) {
            b.record(95, {1, 0, 0, 0, 0, 0x10000, qint32(v), 0, 0x0000FF, 0, 0});
            b.record(37, {1});
            emfStrokes(b);
        }) << true;
    for (qint16 v : kExtremes16)
        QTest::addRow("WMF CREATEPENINDIRECT width %d", v) << wmfRow([&](WmfBuilder& b) {
            b.record(0x02FA, {0, v, v, 0x00FF, 0}).record(0x012D, {0});
            wmfStrokes(b);
        }) << false;
    for (qint32 v : kExtremes32) {
        QTest::addRow("EMF mapping %d", v) << emfRow([&](EmfBuilder& b) {
            b.record(82, {1}, logFontOf({-16, 0, 0, 0, 400})).record(37, {1});
            b.record(17, {8});
            for (quint32 type : {9u, 11u, 10u, 12u}) { // window, viewport ext and org
                b.record(type, {v, v});
                emfTextRecords(b, {});
                emfStrokes(b);
            }
            for (quint32 type : {31u, 32u}) { // scaled viewport and window
                b.record(type, {v, 1, v, 1}).record(type, {1, v, 1, v});
                emfTextRecords(b, {});
            }
        }) << true;
        QTest::addRow("EMF RESTOREDC %d", v) << emfRow([&](EmfBuilder& b) {
            b.record(33, {}).record(33, {}).record(34, {v});
            emfTextRecords(b, {});
        }) << true;
    }
    for (qint16 v : kExtremes16) {
        QTest::addRow("WMF mapping %d", v) << wmfRow([&](WmfBuilder& b) {
            b.record(0x02FB, {-16, 0, 0, 0, 400, 0, 0, 0, 0}, "DejaVu Sans");
            b.record(0x012D, {0});
            for (quint16 function : {0x020C, 0x020B, 0x020F}) { // ext, org, offset org
                b.record(function, {v, v});
                wmfTextRecords(b, {});
                wmfStrokes(b);
            }
            b.record(0x0410, {1, v, 1, v}).record(0x0410, {v, 1, v, 1});
            wmfTextRecords(b, {});
        }) << false;
        QTest::addRow("WMF RESTOREDC %d", v) << wmfRow([&](WmfBuilder& b) {
            b.record(0x001E, {}).record(0x001E, {}).record(0x0127, {v});
            wmfTextRecords(b, {});
        }) << false;
    }
    for (float v : kFloats) {
        QTest::addRow("EMF world transforms of %g", double(v)) << emfRow([&](EmfBuilder& b) {
            b.record(82, {1}, logFontOf({-16, 0, 0, 0, 400})).record(37, {1});
            const qint32 f = bitsOf(v), one = bitsOf(1);
            for (const QList<qint32>& xf : {QList<qint32>{f, 0, 0, f, 0, 0},
                                            {one, f, f, one, 0, 0},
                                            {one, 0, 0, one, f, f}}) {
                b.record(35, xf);
                emfTextRecords(b, {});
                emfStrokes(b);
                for (qint32 mode : {2, 3, 4, 1})
                    b.record(36, QList<qint32>(xf) << mode);
                emfTextRecords(b, {});
                emfStrokes(b);
            }
        }) << true;
        QTest::addRow("EMF ANGLEARC of %g", double(v)) << emfRow([&](EmfBuilder& b) {
            for (quint32 radius : kCounts) {
                b.record(41, {50, 50, qint32(radius), bitsOf(v), bitsOf(90)});
                b.record(41, {50, 50, qint32(radius), bitsOf(30), bitsOf(v)});
            }
        }) << true;
    }
}

void TestMetafile::recordsOfExtremeValuesPlay() {
    QFETCH(QByteArray, file);
    QFETCH(bool, emf);
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf));
    QCOMPARE(image.pixelColor(315, 315), QColor(Qt::blue));
}

static QByteArray turnedText(bool emf, qint32 escapement) {
    if (emf) {
        EmfBuilder b(100, 100);
        b.record(82, {1}, logFontOf({-20, 0, escapement, escapement, 400})).record(37, {1});
        b.record(18, {1});
        emfText(b, 50, 50, QStringLiteral("Turn"));
        return b.build();
    }
    WmfBuilder b;
    wmfFont(b, -20, qint16(escapement), "DejaVu Sans");
    b.record(0x012D, {0}).record(0x0102, {1});
    wmfText(b, 50, 50, "Turn");
    return b.build({0, 0, 100, 100});
}

void TestMetafile::escapementBeyondATurn_data() {
    QTest::addColumn<bool>("emf");
    QTest::addColumn<int>("escapement");
    QTest::addColumn<int>("within");
    QTest::newRow("EMF INT_MIN") << true << kMin32 << -848; // -214748364.8 degrees
    QTest::newRow("EMF INT_MAX") << true << kMax32 << 847;
    QTest::newRow("EMF ten turns and a quarter") << true << 36900 << 900;
    QTest::newRow("WMF -32768") << false << -32768 << -368;
    QTest::newRow("WMF 32767") << false << 32767 << 367;
}

// Text whose escapement is many turns round, INT_MIN included, is drawn at
// the angle it points to.
void TestMetafile::escapementBeyondATurn() {
    QFETCH(bool, emf);
    QFETCH(int, escapement);
    QFETCH(int, within);
    const auto format = emf ? Metafile::Format::Emf : Metafile::Format::Wmf;
    const QImage turned = render(Metafile::load(turnedText(emf, escapement), format));
    const QImage expected = render(Metafile::load(turnedText(emf, within), format));
    int ink = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ink += dark(expected, QPoint(x, y));
    QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
    MORVANE_COMPARE_PIXELS(turned, expected, testsupport::kPixelTolerance);
}

void TestMetafile::restoreLevels_data() {
    QTest::addColumn<bool>("emf");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("restored");
    for (int level : {-1, 1})
        QTest::addRow("EMF %d", level) << true << level << true;
    for (int level : {0, 2, -2, kMin32, kMin32 + 1, kMax32})
        QTest::addRow("EMF %d", level) << true << level << false;
    for (int level : {-1, 1})
        QTest::addRow("WMF %d", level) << false << level << true;
    for (int level : {0, 2, -2, -32768, 32767})
        QTest::addRow("WMF %d", level) << false << level << false;
}

// With one state saved, RestoreDC brings it back for -1 (one back) and 1
// (the first), and leaves the state as it is for any level past the saved
// ones, however far.
void TestMetafile::restoreLevels() {
    QFETCH(bool, emf);
    QFETCH(int, level);
    QFETCH(bool, restored);
    QByteArray file;
    if (emf) {
        file = EmfBuilder(100, 100)
                   .record(37, {qint32(0x80000004)}) // black brush
                   .record(33, {})
                   .record(37, {qint32(0x80000005)}) // null brush
                   .record(34, {level})
                   .record(43, {20, 20, 60, 60})
                   .build();
    } else {
        file = WmfBuilder()
                   .record(0x02FC, {0, 0, 0, 0}) // black brush, slot 0
                   .record(0x02FC, {1, 0, 0, 0}) // null brush, slot 1
                   .record(0x012D, {0})
                   .record(0x001E, {})
                   .record(0x012D, {1})
                   .record(0x0127, {qint16(level)})
                   .record(0x041B, {60, 60, 20, 20})
                   .build({0, 0, 100, 100});
    }
    const QImage image =
        render(Metafile::load(file, emf ? Metafile::Format::Emf : Metafile::Format::Wmf));
    QCOMPARE(dark(image, QPoint(180, 180)), restored);
}

void TestMetafile::worldTransformsNotFinite_data() {
    QTest::addColumn<QList<float>>("xf");
    QTest::addColumn<int>("mode"); // 0: SETWORLDTRANSFORM; else MODIFYWORLDTRANSFORM's mode
    QTest::addColumn<bool>("scaled");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("set, scale 2") << QList<float>{2, 0, 0, 2, 0, 0} << 0 << true;
    QTest::newRow("left multiply, scale 2") << QList<float>{2, 0, 0, 2, 0, 0} << 2 << true;
    for (int mode : {0, 2, 3, 4}) {
        QTest::addRow("mode %d, NaN scale", mode)
            << QList<float>{nan, 0, 0, nan, 0, 0} << mode << false;
        QTest::addRow("mode %d, infinite scale", mode)
            << QList<float>{inf, 0, 0, inf, 0, 0} << mode << false;
        QTest::addRow("mode %d, NaN shear", mode)
            << QList<float>{2, nan, 0, 2, 0, 0} << mode << false;
        QTest::addRow("mode %d, -infinite offset", mode)
            << QList<float>{2, 0, 0, 2, -inf, 0} << mode << false;
    }
}

// A world transform with a NaN or an infinity maps nothing anywhere: the
// record is left out and what follows draws as before it.
void TestMetafile::worldTransformsNotFinite() {
    QFETCH(QList<float>, xf);
    QFETCH(int, mode);
    QFETCH(bool, scaled);
    QList<qint32> fields;
    for (float f : xf)
        fields << bitsOf(f);
    if (mode)
        fields << mode;
    const QByteArray file = EmfBuilder(100, 100)
                                .record(mode ? 36 : 35, fields)
                                .record(37, {qint32(0x80000004)})
                                .record(43, {10, 10, 30, 30})
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    QVERIFY(dark(image, QPoint(100, 100)));
    QCOMPARE(dark(image, QPoint(200, 200)), scaled);
}

// An arc from AngleArc's start and sweep (none when empty), after a line
// from below its centre.
static QByteArray angleArc(const QList<float>& startAndSweep) {
    EmfBuilder b(100, 100);
    b.record(38, {1, 0, 3, 3, 0}).record(37, {1}); // a black pen 3 units wide
    b.record(27, {50, 90});
    if (startAndSweep.size() == 2)
        b.record(41, {50, 50, 30, bitsOf(startAndSweep[0]), bitsOf(startAndSweep[1])});
    return b.build();
}

void TestMetafile::angleArcAngles_data() {
    using Arc = QList<float>;
    QTest::addColumn<Arc>("arc");
    QTest::addColumn<Arc>("same");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("start ten turns on") << Arc({3690, 90}) << Arc({90, 90});
    QTest::newRow("start ten turns back") << Arc({-3510, 45}) << Arc({90, 45});
    QTest::newRow("sweep of two turns") << Arc({30, 720}) << Arc({30, 360});
    QTest::newRow("start NaN") << Arc({nan, 90}) << Arc();
    QTest::newRow("start infinite") << Arc({inf, 90}) << Arc();
    QTest::newRow("sweep NaN") << Arc({30, nan}) << Arc();
    QTest::newRow("sweep -infinite") << Arc({30, -inf}) << Arc();
}

// AngleArc's angles point where they point however many turns round; an
// angle that is not a number draws nothing.
void TestMetafile::angleArcAngles() {
    QFETCH(QList<float>, arc);
    QFETCH(QList<float>, same);
    const QImage drawn = render(Metafile::load(angleArc(arc), Metafile::Format::Emf));
    const QImage expected = render(Metafile::load(angleArc(same), Metafile::Format::Emf));
    if (!same.isEmpty())
        QVERIFY(drawn != render(Metafile::load(angleArc({}), Metafile::Format::Emf)));
    MORVANE_COMPARE_PIXELS(drawn, expected, testsupport::kPixelTolerance);
}

void TestMetafile::widePens_data() {
    QTest::addColumn<QList<qint32>>("pen"); // a record of its type and fields
    QTest::addColumn<int>("halfWidth");     // target pixels, about
    QTest::newRow("CREATEPEN 20000") << QList<qint32>{38, 1, 0, 20000, 0, 0} << 4;
    // Qt takes pen widths below 2^15: wider ones are held at 32767 units.
    QTest::newRow("CREATEPEN 40000") << QList<qint32>{38, 1, 0, 40000, 0, 0} << 7;
    QTest::newRow("CREATEPEN INT_MAX") << QList<qint32>{38, 1, 0, kMax32, kMax32, 0} << 7;
    QTest::newRow("EXTCREATEPEN 4294967295")
        << QList<qint32>{95, 1, 0, 0, 0, 0, 0x10000, -1, 0, 0, 0, 0} << 7;
}

// Pens in small logical units (10^-4 device pixel) keep their width up to
// the widest Qt draws, and no narrower beyond it.
void TestMetafile::widePens() {
    QFETCH(QList<qint32>, pen);
    QFETCH(int, halfWidth);
    const QByteArray file = EmfBuilder(100, 100)
                                .record(17, {8})
                                .record(9, {1000000, 1000000})
                                .record(11, {100, 100})
                                .record(quint32(pen[0]), pen.mid(1))
                                .record(37, {1})
                                .record(27, {0, 500000})
                                .record(54, {1000000, 500000})
                                .build();
    const QImage image = render(Metafile::load(file, Metafile::Format::Emf));
    QVERIFY(dark(image, QPoint(225, 225 + halfWidth - 2)));
    QVERIFY(dark(image, QPoint(225, 225 - halfWidth + 2)));
    QVERIFY(!dark(image, QPoint(225, 225 + halfWidth + 3)));
}

void TestMetafile::fontWidthBeyondStretch_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("same");
    // Widths far past it whose stretch, as a percentage, is past INT_MAX.
    for (qint32 width : {kMax32, kMin32, 1 << 30, 1500000000, 1999999999, -1234567890, 987654321})
        QTest::addRow("%d", width) << width << 1000;
    QTest::newRow("-1000") << -1000 << 1000;
}

// A font's average width stretches its glyphs up to Qt's widest stretch
// (40 times): widths past it, to the ends of the field's range, are drawn
// at that stretch (a width of INT_MAX wrapped round to a narrow stretch).
void TestMetafile::fontWidthBeyondStretch() {
    QFETCH(int, width);
    QFETCH(int, same);
    const auto text = [](qint32 w) {
        EmfBuilder b(100, 100);
        b.record(82, {1}, logFontOf({-16, w, 0, 0, 400})).record(37, {1}).record(18, {1});
        emfText(b, 10, 40, QStringLiteral("Text"));
        return render(Metafile::load(b.build(), Metafile::Format::Emf));
    };
    const QImage drawn = text(width), expected = text(same);
    int ink = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ink += dark(expected, QPoint(x, y));
    QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
    MORVANE_COMPARE_PIXELS(drawn, expected, testsupport::kPixelTolerance);
}

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
