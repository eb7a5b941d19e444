#pragma once

#include "error/ReportedError.h"

namespace picture {

// What the picture decoders throw: message() is the text the user sees,
// reported by the application's default error report.
class Error : public morvane::ReportedError {
public:
    using ReportedError::ReportedError;
    const char* className() const noexcept override { return "EInvalidGraphic"; }
};

} // namespace picture
