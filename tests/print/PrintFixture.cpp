/*
 * Helpers for print tests that drive CUPS and the tools around it: run starts a program and
 * returns its output, and most other helpers build on it, calling lpstat, lpadmin, pdfinfo,
 * pdftoppm, pdftotext, pdffonts and pdfimages. Job helpers ask the CUPS client library about this
 * process's jobs, and pdfOfJob polls until cups-pdf has written a job's PDF below the folder named
 * by MORVANE_CUPS_DIR. EmptyCupsServer starts a cupsd of its own in a temporary folder and points
 * the client library at its socket until it is destroyed.
 */
#include "PrintFixture.h"

#include "SpoolerReport.h"
#include "common/FileWriters.h"
#include "common/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <cups/cups.h>

namespace printfixture {

// Waits up to 60 seconds; a timeout or a nonzero exit code both yield an empty string, which
// callers read as no output, so pdfPages then returns 0.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString cupsDir() {
    return qEnvironmentVariable("MORVANE_CUPS_DIR");
}

bool cupsRunning() {
    // Looks for the text lpstat -r prints while the scheduler runs; if lpstat fails, run returns
    // an empty string and this is false.
    return run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(u"is running");
}

void restoreQueues() {
    run(QStringLiteral("bash"),
        {testpaths::sourceDir() + QStringLiteral("/scripts/start-cups.sh")});
}

QStringList pdfFiles() {
    QStringList files;
    // Walks subfolders as well, so PDFs anywhere below the pdf folder are found; a missing folder
    // gives an empty list.
    QDirIterator it(cupsDir() + QStringLiteral("/pdf"), {QStringLiteral("*.pdf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void useOwnJobUser() {
    // Static, so every call sets the same name; the process id keeps it apart from other test
    // processes printing at once.
    static const QByteArray user =
        "morvane-test-" + QByteArray::number(QCoreApplication::applicationPid());
    cupsSetUser(user.constData());
}

QString addTemporaryQueue() {
    // The process id in the name keeps parallel test processes from replacing each other's queue.
    // The lpadmin result is not checked; the name is returned either way.
    const QString name = QStringLiteral("MorvaneGone%1").arg(QCoreApplication::applicationPid());
    run(QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
         QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")});
    return name;
}

// Builds a whole server root inside the temporary folder: the subfolders cups-files.conf names, a
// cupsd.conf that listens only on a Unix socket there and allows everyone, then cupsd in the
// foreground on those two files.
EmptyCupsServer::EmptyCupsServer() {
    const QString root = m_dir.path();
    for (const char* sub : {"cache", "spool", "tmp", "state", "ppd"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QString socket = root + QStringLiteral("/cups.sock");
    testing::writeFile(root + QStringLiteral("/cupsd.conf"),
                       QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n"
                                      "</Location>\n")
                           .arg(socket)
                           .toUtf8());
    testing::writeFile(root + QStringLiteral("/cups-files.conf"),
                       QStringLiteral("ServerRoot %1\nStateDir %1/state\nCacheDir %1/cache\n"
                                      "RequestRoot %1/spool\nTempDir %1/tmp\n"
                                      "AccessLog %1/access_log\nErrorLog %1/error_log\n"
                                      "PageLog %1/page_log\nFatalErrors none\n")
                           .arg(root)
                           .toUtf8());
    m_cupsd.start(QStringLiteral("cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                   QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    // If cupsd cannot start, m_running stays false and running() reports it.
    if (!m_cupsd.waitForStarted())
        return;
    const QByteArray server = socket.toUtf8();
    // Polls for up to 10 seconds: once the socket file exists, the client library is switched to
    // it and a connection is tried with a one-second timeout; the server counts as running only
    // once a connection succeeds.
    m_running = QTest::qWaitFor(
        [&] {
            if (!QFile::exists(socket))
                return false;
            cupsSetServer(server.constData());
            http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                        HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
            if (http)
                httpClose(http);
            return http != nullptr;
        },
        10000);
}

EmptyCupsServer::~EmptyCupsServer() {
    cupsSetServer(nullptr); // back to the machine's server
    // terminate asks cupsd to stop and waitForFinished waits for it, by default up to 30 seconds,
    // before the temporary folder is removed with the members.
    m_cupsd.terminate();
    m_cupsd.waitForFinished();
}

QList<int> jobsAfter(int jobId) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs(&jobs, nullptr, 1, CUPS_WHICHJOBS_ALL); // this user's
    QList<int> ids;
    // Keeps only ids above jobId, so a test that records lastJobId before printing gets back just
    // the jobs made since.
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > jobId)
            ids << jobs[i].id;
    cupsFreeJobs(count, jobs);
    return ids;
}

int lastJobId() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs(&jobs, nullptr, 1, CUPS_WHICHJOBS_ALL); // this user's
    // Starts at 0, so with no jobs, or a count of -1 on error, the result is 0.
    int last = 0;
    for (int i = 0; i < count; ++i)
        last = std::max(last, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return last;
}

PrintedJob pdfOfJob(int jobId, int timeoutMs) {
    // cups-pdf ends each file name with the job's id.
    const QRegularExpression name(QStringLiteral("job_%1\\.pdf$").arg(jobId));
    const QDeadlineTimer deadline(timeoutMs);
    // cups-pdf has written the PDF when the job completes; it may take this
    // long to show.
    QDeadlineTimer afterCompletion(QDeadlineTimer::Forever);
    // Every 100 ms: a failed job ends the wait with the spooler's state, a completed one is
    // checked for a readable PDF, and otherwise the overall deadline is checked.
    for (;;) {
        const JobProgress progress = progressOf(jobId);
        QString failure;
        if (progress.failed) {
            failure = progress.state;
        } else if (progress.completed) {
            QString found;
            // If several files match, the last one listed wins; a file counts only once pdfinfo
            // reports a page, so a partly written or unreadable file is not returned yet.
            for (const QString& f : pdfFiles())
                if (name.match(f).hasMatch())
                    found = f;
            if (!found.isEmpty() && pdfPages(found) > 0)
                return {found, QString()};
            // The five-second grace starts the first time the job is seen completed; from then on
            // the overall deadline no longer applies.
            if (afterCompletion.isForever())
                afterCompletion.setRemainingTime(5000);
            else if (afterCompletion.hasExpired())
                failure = progress.state + QStringLiteral(", but cups-pdf wrote no readable PDF");
        } else if (deadline.hasExpired()) {
            failure = QStringLiteral("no PDF after %1 s: ").arg(timeoutMs / 1000) + progress.state;
        }
        if (!failure.isEmpty())
            return {QString(), failure + logOfJob(jobId)};
        QTest::qWait(100);
    }
}

int jobCopies(int jobId) {
    ipp_t* response = jobAttributes(jobId);
    ipp_attribute_t* a = ippFindAttribute(response, "copies", IPP_TAG_INTEGER);
    const int copies = a ? ippGetInteger(a, 0) : 1; // not given: one copy
    ippDelete(response);
    return copies;
}

QString jobName(int jobId) {
    ipp_t* response = jobAttributes(jobId);
    ipp_attribute_t* a = ippFindAttribute(response, "job-name", IPP_TAG_NAME);
    const QString name = a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
    ippDelete(response);
    return name;
}

QString spooledDocument(int jobId) {
    // The job id is padded to five digits, then comes the document number: job 42's first document
    // is spool/d00042-001.
    return cupsDir() + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0'));
}

int spooledPages(int jobId) {
    return pdfPages(spooledDocument(jobId));
}

QRectF imageableAreaMm(const QString& queue, const QString& paper) {
    QFile ppd(cupsDir() + QStringLiteral("/etc/ppd/%1.ppd").arg(queue));
    if (!ppd.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(ppd.readAll());
    // Escaped so a paper name holding regex characters is matched literally.
    const QString key = QRegularExpression::escape(paper);
    // PPD lines look like *ImageableArea A4/A4: "left bottom right top", in points from the
    // sheet's bottom-left corner; the text after the slash is skipped.
    const auto area =
        QRegularExpression(QStringLiteral("\\*ImageableArea %1/[^:]*:\\s*\"([-\\d.]+) "
                                          "([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\"")
                               .arg(key))
            .match(text);
    const auto size =
        QRegularExpression(QStringLiteral("\\*PaperDimension %1/[^:]*:\\s*\"([\\d.]+) "
                                          "([\\d.]+)\"")
                               .arg(key))
            .match(text);
    if (!area.hasMatch() || !size.hasMatch())
        return {};
    // Points to millimetres at 72 points per inch. Example: area "18 36 577 806" on a 595 by 842
    // sheet gives left 6.35, top (842 - 806) → 12.7, width 559 → 197.2 and height 770 → 271.6 mm;
    // the top is flipped because the PPD measures up from the bottom.
    const double mm = 25.4 / 72;
    const double sheetHeight = size.captured(2).toDouble();
    const double left = area.captured(1).toDouble(), bottom = area.captured(2).toDouble();
    const double right = area.captured(3).toDouble(), top = area.captured(4).toDouble();
    return QRectF(left * mm, (sheetHeight - top) * mm, (right - left) * mm, (top - bottom) * mm);
}

QString jobText(int jobId, const char* name) {
    ipp_t* response = jobAttributes(jobId);
    // IPP_TAG_ZERO accepts any value tag, so name, text and keyword attributes are all read; a
    // missing one gives an empty string.
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const QString value = a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
    ippDelete(response);
    return value;
}

int pdfPages(const QString& pdf) {
    // pdfinfo prints a line such as "Pages: 3"; no match, as when pdfinfo fails, gives 0.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QSizeF pageSizeMm(const QString& pdf) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(run(QStringLiteral("pdfinfo"), {pdf}));
    if (!m.hasMatch())
        return {};
    // Example: 595.276 x 841.89 pts becomes about 210 by 297 mm.
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

QImage rasterise(const QString& pdf, int dpi, bool grey) {
    // The folder and the PNG in it go away when the function returns, after the image is loaded;
    // if pdftoppm writes nothing, the result is a null QImage.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    // -singlefile renders only the first page and names the file base plus .png, with no page
    // number.
    QStringList args{QStringLiteral("-r"),
                     QString::number(dpi),
                     QStringLiteral("-png"),
                     QStringLiteral("-singlefile"),
                     pdf,
                     base};
    if (grey)
        args.prepend(QStringLiteral("-gray"));
    run(QStringLiteral("pdftoppm"), args);
    return QImage(base + QStringLiteral(".png"));
}

QString pdfText(const QString& pdf) {
    // "-" as output file sends the text to standard output, which run returns.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

namespace {

// The rows of a table that poppler's tools print: the columns are where the
// dashes under the heading are.
QList<QStringList> toolTable(const QString& output) {
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The first line starting with a dash is the rule under the heading; with none, lines.value
    // gives an empty string, so no columns are found and no rows follow.
    qsizetype rule = 0;
    while (rule < lines.size() && !lines[rule].startsWith(QLatin1Char('-')))
        ++rule;
    QList<QList<qsizetype>> columns; // start, length
    static const QRegularExpression dashes(QStringLiteral("-+"));
    for (auto it = dashes.globalMatch(lines.value(rule)); it.hasNext();) {
        const auto m = it.next();
        // Each run of dashes gives one column's start and length, measured in the rule and applied
        // to every row below it.
        columns.append({m.capturedStart(), m.capturedLength()});
    }
    QList<QStringList> rows;
    for (qsizetype i = rule + 1; i < lines.size(); ++i) {
        // Blank lines, such as the one after the final newline, are skipped.
        if (lines[i].trimmed().isEmpty())
            continue;
        QStringList row;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // the last column runs to the end of the line
            const qsizetype length = c + 1 < columns.size() ? columns[c][1] : -1;
            row.append(lines[i].mid(columns[c][0], length).trimmed());
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

QList<PdfFont> pdfFonts(const QString& pdf) {
    // name, type, encoding, emb, sub, uni, object ID
    QList<PdfFont> fonts;
    // Column 3 is emb, after name, type and encoding; shorter rows are skipped.
    for (const QStringList& row : toolTable(run(QStringLiteral("pdffonts"), {pdf})))
        if (row.size() >= 4)
            fonts.append({row[0], row[1], row[3] == QLatin1String("yes")});
    return fonts;
}

QList<PdfImage> pdfImages(const QString& pdf) {
    // page, num, type, width, height, color, comp, bpc, enc, interp, object,
    // ID, x-ppi, y-ppi, size, ratio
    // (one rule over all columns: no field holds a space)
    QList<PdfImage> images;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Splitting on spaces works because no field holds one; heading and rule lines have too
        // few fields or the wrong type, and rows of other types such as smask are skipped.
        const QStringList row = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (row.size() < 14 || row[2] != QLatin1String("image"))
            continue;
        // Fields 3 and 4 are width and height, 12 and 13 the x and y resolution.
        images.append(
            {QSize(row[3].toInt(), row[4].toInt()), row[12].toDouble(), row[13].toDouble()});
    }
    return images;
}

} // namespace printfixture
