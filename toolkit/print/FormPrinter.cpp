#include "toolkit/print/FormPrinter.h"

#include "toolkit/core/Error.h"
#include "toolkit/print/ClientAreaPainter.h"
#include "toolkit/print/JobHandover.h"
#include "toolkit/print/PrintServer.h"
#include "toolkit/print/PrinterState.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace toolkit {

namespace {

QSize imageSize(QSize size, double dotsPerInch) {
    const double ratio = dotsPerInch / kDesignPixelsPerInch;
    return QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
}

bool fits(QSize size) {
    return qsizetype(size.width()) * size.height() * 4 <= kMaxImageBytes;
}

} // namespace

QMarginsF printableMargins(QPageLayout layout) {
    layout.setUnits(QPageLayout::Point);
    const QMarginsF sheet = layout.minimumMargins();
    if (layout.orientation() == QPageLayout::Portrait)
        return sheet;
    // A landscape page lies on the sheet turned a quarter to the left: its
    // left edge is the sheet's bottom edge and its top edge the sheet's left.
    return QMarginsF(sheet.bottom(), sheet.left(), sheet.top(), sheet.right());
}

double renderDpi(QSize size, int dpiX, int dpiY) {
    const double best = std::min({dpiX, dpiY, kMaxRenderDpi});
    if (fits(imageSize(size, best)))
        return best;
    const double area = std::max<double>(1, double(size.width()) * size.height());
    const double scaled = kDesignPixelsPerInch * std::sqrt(kMaxImageBytes / 4.0 / area);
    return std::max<double>(kDesignPixelsPerInch, std::floor(scaled));
}

QImage renderClientArea(QWidget& window, double dotsPerInch) {
    const double ratio = dotsPerInch / kDesignPixelsPerInch;
    const QSize size = imageSize(window.size(), dotsPerInch);
    if (!fits(size))
        throw Error(QStringLiteral("Out of memory"));
    // A widget that does not fill its background lets what lies below show.
    const bool opaque = window.isWindow() || window.autoFillBackground();
    QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw Error(QStringLiteral("Out of memory"));
    image.setDevicePixelRatio(ratio);
    image.fill(opaque ? window.palette().color(window.backgroundRole()) : QColor(Qt::transparent));
    window.render(&image, QPoint(), QRegion(),
                  opaque ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                         : QWidget::DrawChildren);
    return image;
}

namespace {

// Marks the program as printing while the object lives.
class Printing {
public:
    explicit Printing(PrinterState& state)
        : m_state(state) {
        m_state.setPrinting(true);
    }
    ~Printing() { m_state.setPrinting(false); }
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;

private:
    PrinterState& m_state;
};

// The page: the window's client area at actual size in `target` (printer
// pixels, from the top-left corner of the printable area), drawn straight
// onto it, its pixels stretched over the target.
void drawPage(QPainter& painter, QWidget& window, const QRect& target) {
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / std::max(1, window.width()),
                  double(target.height()) / std::max(1, window.height()));
    paintClientArea(painter, window);
}

} // namespace

void printForm(QWidget& window) {
    PrinterState& state = PrinterState::instance();
    if (state.printing())
        throw Error(QStringLiteral("Printing in progress"));
    QPrinter& printer = state.printer();
    // The printer must still be there, on a server that answers.
    if (!PrintServer::hasPrinter(printer.printerName()).value_or(false))
        throw Error(QStringLiteral("Printer selected is not valid"));
    if (state.printing()) // another print began while the server was asked
        throw Error(QStringLiteral("Printing in progress"));
    const Printing printing(state);

    // Draw from the corner of the printable area (the printer's own margins,
    // none of ours), on the whole page.
    const QMarginsF margins = printableMargins(printer.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(QString());

    // The page goes into a document in memory, at the printer's resolution
    // and on its paper, which is then handed to the print server whole.
    QByteArray document;
    std::exception_ptr drawingFailed;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QString());
        writer.setResolution(printer.resolution());
        QPageLayout layout = printer.pageLayout();
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("Out of memory"));
        const int dpiX = writer.logicalDpiX();
        const int dpiY = writer.logicalDpiY();
        const QRect target(qRound(margins.left() * dpiX / 72), qRound(margins.top() * dpiY / 72),
                           mulDiv(window.width(), dpiX, kDesignPixelsPerInch),
                           mulDiv(window.height(), dpiY, kDesignPixelsPerInch));
        // A page that fails to draw still goes out (blank), as the job had
        // started; the failure is reported after.
        try {
            drawPage(painter, window, target);
        } catch (...) {
            drawingFailed = std::current_exception();
        }
        if (!painter.end() && !drawingFailed)
            throw Error(QStringLiteral("Out of memory"));
    }
    JobHandover(printer, std::move(document)).run();
    if (drawingFailed)
        std::rethrow_exception(drawingFailed);
}

int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    return static_cast<int>((product >= 0) == (c > 0) ? (product + (c > 0 ? half : -half)) / c
                                                      : (product - (c > 0 ? half : -half)) / c);
}

} // namespace toolkit
