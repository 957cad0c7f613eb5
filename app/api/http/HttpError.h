#pragma once

#include "core/errors/AppError.h"

#include <optional>
#include <string>

namespace tandrel {

enum class HttpErrorKind {
    connectionTimeout, // no connection within the connect time-out
    receiveTimeout,    // the reply stalled longer than the receive time-out
    badResponse,       // a status outside 200 to 299
    connectionError,   // refused, reset or dropped
    replyTooLarge,     // the reply body passed the size cap
    other,
};

// The one error of the HTTP client. It carries the route ("GET /users/me"), the status and
// the reply body when a reply came; never the request's headers or body. The reply body is not
// part of the text either: what the backend wrote back stays out of log lines.
class HttpError : public AppError {
public:
    HttpError(HttpErrorKind kind, std::string route, std::string message, std::optional<int> status = std::nullopt,
              std::string replyBody = {});

    HttpErrorKind kind() const { return kind_; }
    const std::string& route() const { return route_; }
    std::optional<int> status() const { return status_; }
    const std::string& replyBody() const { return replyBody_; }

private:
    HttpErrorKind kind_;
    std::string route_;
    std::optional<int> status_;
    std::string replyBody_;
};

// A reply that decoded to JSON null where a record was expected.
class NullValueError : public FormatError {
public:
    using FormatError::FormatError;
};

} // namespace tandrel
