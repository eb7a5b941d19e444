#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace toolkit {

// Chooses a picture file through the open-picture dialog, and remembers the
// choice: the dialog, made anew for each choice, is a file dialog with a
// preview pane that shows the picture under the cursor and its size. Its
// file-type list is the program's picture formats ("All (...)" first). A
// typed name need not exist. Within a run it reopens on the last chosen file
// name and file type; Cancel leaves them as they were.
class PictureFileChooser : public QObject {
    Q_OBJECT
public:
    explicit PictureFileChooser(QObject* parent = nullptr);

    // Shows the dialog modally; true when the user chose a file.
    bool execute(QWidget* parent);

    // The last chosen file.
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QString m_filter;
};

} // namespace toolkit
