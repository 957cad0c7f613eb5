#pragma once

#include "core/errors/AppError.h"

#include <string>

namespace tandrel {

// A failure told only by its message. Its text is "Exception: " followed by the message: the
// form in which callers hand it on (a server command's failed tool result carries it).
class GeneralError : public AppError {
public:
    explicit GeneralError(const std::string& message) : AppError("Exception: " + message), message_(message) {}

    const std::string& message() const { return message_; }

private:
    std::string message_;
};

} // namespace tandrel
