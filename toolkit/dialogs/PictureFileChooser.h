#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QFileDialog;
class QWidget;

namespace toolkit {

// Chooses a picture file through the open-picture dialog, and remembers the
// choice: the dialog is a file dialog with a
// preview pane that shows the picture under the cursor and its size. Its
// file-type list is the program's picture formats ("All (...)" first). A
// typed name need not exist. Within a run it reopens on the last chosen file
// name and file type; Cancel leaves them as they were.
//
// The dialog is made at the first choice and kept for the next ones: Qt's
// file list looks files up on a thread of its own, and destroying the list
// waits for that thread, which a file system that never answers holds for
// good. So one such thread at most is ever stuck, and a dialog whose folder
// never finished listing is left behind when the program ends
// (OffThread::leaveBehind), never destroyed.
class PictureFileChooser : public QObject {
    Q_OBJECT
public:
    explicit PictureFileChooser(QObject* parent = nullptr);
    ~PictureFileChooser() override;

    // Shows the dialog modally; true when the user chose a file.
    bool execute(QWidget* parent);

    // The last chosen file.
    QString fileName() const { return m_fileName; }

private:
    QFileDialog* dialogFor(QWidget* parent);

    QString m_fileName;
    QString m_filter;
    QPointer<QFileDialog> m_dialog;
    QString m_startFolder;  // where the dialog first opened
    QSet<QString> m_listed; // the folders its file list has finished listing
    bool m_tracked = false; // whether m_listed can be known
};

} // namespace toolkit
