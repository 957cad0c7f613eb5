/*
 * Builds the codec error as a general-kind HttpError whose text comes from the kept cause.
 */
#include "RouteCodecError.h"

#include <utility>

namespace tandrel::api {

// status and replyBody stay empty when writing failed before anything was sent.
RouteCodecError::RouteCodecError(std::string route, std::exception_ptr cause, std::string stackTrace,
                                 std::optional<int> status, std::string replyBody)
    : HttpError(HttpErrorKind::other, std::move(route), errorText(cause), status, std::move(replyBody)),
      cause_(std::move(cause)), stackTrace_(std::move(stackTrace))
{
}

} // namespace tandrel::api
