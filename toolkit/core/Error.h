#pragma once

#include "error/ReportedError.h"

namespace toolkit {

// The program's error kind. Anything a command cannot do is thrown as an Error
// and reported by the application's default error report (see Application).
class Error : public morvane::ReportedError {
public:
    using ReportedError::ReportedError;
    const char* className() const noexcept override { return "Error"; }
};

// A silent abort: unwinds the handler without any message.
class Abort : public Error {
public:
    Abort()
        : Error(QStringLiteral("Operation aborted")) {}
    const char* className() const noexcept override { return "Abort"; }
};

} // namespace toolkit
