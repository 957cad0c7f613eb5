#pragma once

#include "core/errors/AppError.h"

#include <chrono>
#include <optional>
#include <string>

namespace tandrel {

enum class HttpErrorKind {
    connectionTimeout, // no connection within the connect time-out
    receiveTimeout,    // the reply stalled longer than the receive time-out, or passed the deadline
    badResponse,       // a status outside 200 to 299
    connectionError,   // refused, reset or dropped
    replyTooLarge,     // the reply body passed the size cap
    redirectRefused,   // a redirect to another origin, not followed
    other,
};

// The one error of the HTTP client. It carries the route ("GET /users/me"), the status and
// the reply body when a reply came; never the request's headers or body. The reply body is not
// part of the text either: what the backend wrote back stays out of log lines.
class HttpError : public AppError {
public:
    HttpError(HttpErrorKind kind, std::string route, std::string message, std::optional<int> status = std::nullopt,
              std::string replyBody = {}, std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    HttpErrorKind kind() const { return kind_; }
    const std::string& route() const { return route_; }
    std::optional<int> status() const { return status_; }
    const std::string& replyBody() const { return replyBody_; }
    // The longest Retry-After an error carries: a longer one, or a date further off, is this.
    static constexpr std::chrono::seconds maxRetryAfter{std::chrono::hours(1)};

    // The reply's Retry-After (a 429 or 503 sends it), at most maxRetryAfter: a caller that waits
    // may bound it further.
    std::optional<std::chrono::seconds> retryAfter() const { return retryAfter_; }

private:
    HttpErrorKind kind_;
    std::string route_;
    std::optional<int> status_;
    std::string replyBody_;
    std::optional<std::chrono::seconds> retryAfter_;
};

// A reply that decoded to JSON null where a record was expected.
class NullValueError : public FormatError {
public:
    using FormatError::FormatError;
};

} // namespace tandrel
