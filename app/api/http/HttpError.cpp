/*
 * Builds the client's error; its base text joins the route and the message with ": ", so the reply
 * body stays out.
 */
#include "HttpError.h"

namespace tandrel {

HttpError::HttpError(HttpErrorKind kind, std::string route, std::string message, std::optional<int> status,
                     std::string replyBody, std::optional<std::chrono::seconds> retryAfter)
    : AppError(route + ": " + message), kind_(kind), route_(std::move(route)), status_(status),
      replyBody_(std::move(replyBody)), retryAfter_(retryAfter)
{
}

} // namespace tandrel
