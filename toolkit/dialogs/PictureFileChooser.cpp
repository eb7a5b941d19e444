#include "toolkit/dialogs/PictureFileChooser.h"

#include "picture/PictureLoader.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/core/QtInternals.h"
#include "toolkit/dialogs/PicturePreview.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpression>

namespace toolkit {

namespace {

// The patterns of a file type as the file list matches them: the bracketed
// list split at ";" as well as at blanks ("All (*.jpg;*.jpeg;...)" is six
// patterns, where Qt would take it for one), each extension matched in any
// letter case ("PHOTO.JPG" is a JPEG file too).
QStringList namePatterns(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString list =
        open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QStringList patterns;
    for (const QString& pattern : list.split(separators, Qt::SkipEmptyParts)) {
        QString anyCase;
        for (QChar c : pattern) {
            if (c.isLetter() && c.toLower() != c.toUpper())
                anyCase += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
            else
                anyCase += c;
        }
        patterns << anyCase;
    }
    return patterns;
}

} // namespace

PictureFileChooser::PictureFileChooser(QObject* parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("OpenPictureDialog1"));
}

PictureFileChooser::~PictureFileChooser() {
    if (!m_dialog)
        return;
    m_dialog->hide();
    auto* model = m_dialog->findChild<QFileSystemModel*>();
    if (m_tracked && model && m_listed.contains(model->rootPath()))
        delete m_dialog;
    else
        OffThread::leaveBehind(m_dialog);
}

QFileDialog* PictureFileChooser::dialogFor(QWidget* parent) {
    if (m_dialog) {
        if (m_dialog->parentWidget() != parent)
            m_dialog->setParent(parent, m_dialog->windowFlags());
        return m_dialog;
    }
    auto* dialog = new QFileDialog(parent);
    m_dialog = dialog;
    dialog->setObjectName(QStringLiteral("OpenPictureDialog1"));
    // Qt's own dialog, so that the preview pane can sit beside the list.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile); // a typed name need not exist
    dialog->setSizeGripEnabled(true);
    dialog->setNameFilters(picture::pictureFileFilters());
    m_startFolder = dialog->directory().absolutePath();
    // The dialog hands a file type's bracketed text to its file list split at
    // blanks only; give the list the real patterns, now and after each change
    // of file type (the dialog has set its own by then).
    if (auto* model =
            qtInternals::child<QFileSystemModel>(*dialog, "the file dialog's file system model")) {
        const auto usePatterns = [model](const QString& filter) {
            model->setNameFilters(namePatterns(filter));
        };
        connect(dialog, &QFileDialog::filterSelected, model, usePatterns);
        connect(model, &QFileSystemModel::directoryLoaded, this,
                [this](const QString& folder) { m_listed.insert(folder); });
        m_tracked = true;
    }

    auto* preview = new PicturePreview(dialog);
    if (auto* grid = qtInternals::layout<QGridLayout>(*dialog, "the file dialog's grid"))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(dialog, &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
    return dialog;
}

bool PictureFileChooser::execute(QWidget* parent) {
    QFileDialog* dialog = dialogFor(parent);
    // What was typed last time goes: the dialog would look it up again in
    // whatever folder it shows.
    if (auto* name = qtInternals::child<QLineEdit>(*dialog, "the file dialog's name field",
                                                   QStringLiteral("fileNameEdit")))
        name->clear();
    const QStringList filters = picture::pictureFileFilters();
    dialog->selectNameFilter(m_filter.isEmpty() ? filters.first() : m_filter);
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        model->setNameFilters(namePatterns(dialog->selectedNameFilter()));
    // Opens where the last choice was, as a dialog made anew would.
    if (m_fileName.isEmpty()) {
        dialog->setDirectory(m_startFolder);
        dialog->selectFile(QString());
    } else {
        dialog->selectFile(m_fileName);
    }
    if (auto* preview = dialog->findChild<PicturePreview*>())
        preview->showFile(QString());

    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    m_fileName = dialog->selectedFiles().constFirst();
    m_filter = dialog->selectedNameFilter();
    return true;
}

} // namespace toolkit
