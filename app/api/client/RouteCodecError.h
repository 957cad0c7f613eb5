#pragma once

#include "api/http/HttpError.h"

#include <exception>
#include <optional>
#include <string>

namespace tandrel::api {

// A generated route could not write its body or read its reply: the HTTP client's error of the
// general kind, with the model's error kept as its cause. It has no message of its own; the
// reply's status and body are kept when a reply came.
class RouteCodecError : public HttpError {
public:
    RouteCodecError(std::string route, std::exception_ptr cause, std::string stackTrace,
                    std::optional<int> status = std::nullopt, std::string replyBody = {});

    std::exception_ptr cause() const { return cause_; }
    const std::string& stackTrace() const { return stackTrace_; }

private:
    std::exception_ptr cause_;
    std::string stackTrace_;
};

} // namespace tandrel::api
