#pragma once

#include <QString>
#include <stdexcept>

namespace picture {

// What the picture decoders throw: message() is the text the user sees,
// reported by the application's default error report.
class Error : public std::runtime_error {
public:
    explicit Error(QString message)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message)) {}

    const QString& message() const noexcept { return m_message; }
    // The class name shown by the start-up failure box.
    virtual const char* className() const noexcept { return "EInvalidGraphic"; }

private:
    QString m_message;
};

// The name the decoders and the metafile player have always thrown.
using PictureError = Error;

} // namespace picture
