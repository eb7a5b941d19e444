#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace morvane {

// The base of every error the program reports to the user: the picture
// decoders' and the platform layer's. message() is the text the user sees;
// className() names the error in the start-up failure box. Kept in a layer
// of its own so that the decoders and the platform layer need not know each
// other for the application's error report to show both.
class ReportedError : public std::runtime_error {
public:
    explicit ReportedError(QString message)
        : std::runtime_error(message.toUtf8().toStdString())
        , m_message(std::move(message)) {}

    const QString& message() const noexcept { return m_message; }
    virtual const char* className() const noexcept = 0;

private:
    QString m_message;
};

} // namespace morvane
