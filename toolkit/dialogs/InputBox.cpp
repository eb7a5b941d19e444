/*
 * Builds Qt's input dialog as a one-line text prompt and caps its field by reaching for the
 * dialog's own line edit.
 */
#include "toolkit/dialogs/InputBox.h"

#include "toolkit/core/QtInternals.h"

#include <QInputDialog>
#include <QLineEdit>

namespace toolkit {

QString inputBox(const QString& caption, const QString& prompt, const QString& text,
                 QWidget* parent) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // Where that edit is not found, missing() warns and the field goes uncapped.
    if (auto* edit = qtInternals::child<QLineEdit>(dialog, "the input dialog's line edit"))
        edit->setMaxLength(kInputBoxMaxLength);
    // Cancel, Escape and the close box all return the starting text unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return text;
    return dialog.textValue();
}

} // namespace toolkit
