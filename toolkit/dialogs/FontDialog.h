#pragma once

#include "toolkit/fonts/FontRecord.h"

#include <QDialog>

class QComboBox;
class QFontDialog;
class QListView;

namespace toolkit {

// The font dialog: face, size, style and the effects strike-out, underline
// and colour. Seeded from a font record and read back into one. A face left
// as it was keeps its own name (not its stand-in's). The script list starts
// on the font's character set, which stays unless another script is chosen.
// It opens with the face list focused on the face it shows, so that typing
// picks a face. Escape anywhere in it cancels it and Return accepts it, as its
// buttons do.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget* parent = nullptr);

    void setFontRecord(const FontRecord& font);
    FontRecord fontRecord() const;

    // Shows the dialog modally on `font`; true and `font` replaced after OK.
    bool execute(FontRecord& font);

    QFontDialog* fontChooser() const;
    QComboBox* colorBox() const;
    QComboBox* scriptBox() const;
    QListView* faceList() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build() const;
    void chooserChanged(const QFont& font);

    mutable QFontDialog* m_chooser = nullptr;
    mutable QComboBox* m_colors = nullptr;
    mutable QComboBox* m_scripts = nullptr;
    FontRecord m_seed;    // the font the dialog was opened on
    QString m_seedFamily; // the family and style the chooser showed for it
    QString m_seedStyle;
    QString m_shownFamily; // what the chooser shows now
    QString m_shownStyle;
    bool m_seeding = false;
};

} // namespace toolkit
