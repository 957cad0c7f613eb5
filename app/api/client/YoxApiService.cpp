#include "YoxApiService.h"

#include "api/ApiConfig.h"
#include "api/client/RouteCodecError.h"
#include "api/http/HttpError.h"
#include "api/models/ModelValues.h"
#include "core/errors/GeneralError.h"
#include "core/log/LogService.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::api {

namespace {

// The decoded reply body's text form ({detail: boom}); a body that is not JSON as it came; for a
// body past the JSON bounds, the bound it broke. Nothing when the error carries no reply body.
std::optional<std::string> replyBodyText(const HttpError& error)
{
    if (error.replyBody().empty())
        return std::nullopt;
    const std::optional<Json> decoded = tandrel::json::tryParse(error.replyBody());
    if (!decoded) {
        try {
            tandrel::json::checkBounds(error.replyBody(), {}, error.route() + ": the error reply");
        } catch (const FormatError& bounds) {
            return std::string(bounds.what());
        }
        return error.replyBody();
    }
    std::string text;
    JsonValue(*decoded).appendText(text);
    return text;
}

// A route's codec failure has no message of its own, only its cause.
std::optional<std::string> messageOf(const HttpError& error)
{
    if (dynamic_cast<const RouteCodecError*>(&error))
        return std::nullopt;
    return std::string(error.what());
}

} // namespace

QCoro::Task<std::shared_ptr<YoxApiService>>
YoxApiService::create(AppConfig config, std::vector<std::shared_ptr<HttpInterceptor>> interceptors)
{
    auto api = std::make_shared<TandrelApi>(ApiConfig::getBaseUrl(config.environment), std::move(interceptors));
    co_return std::make_shared<YoxApiService>(std::move(api));
}

YoxApiService::YoxApiService(std::shared_ptr<TandrelApi> api) : api_(std::move(api)), defaultApi_(api_->getDefaultApi())
{
}

QCoro::Task<YOXResponse> YoxApiService::processMessage(YOXRequest request)
{
    // A copy: it keeps the HTTP client alive should this service go while the call is out.
    const DefaultApi route = defaultApi_;

    std::optional<ApiReply<YOXResponse>> reply;
    std::optional<std::string> failureLog;
    std::optional<int> failureStatus;
    try {
        reply = co_await route.processMessageMessagePost(std::move(request));
    } catch (const HttpError& error) {
        std::optional<std::string> detail = replyBodyText(error);
        if (!detail)
            detail = messageOf(error);
        failureLog = "❌ API Request Failed: " + detail.value_or("null");
        failureStatus = error.status();
    }
    if (failureLog) {
        LogService::e(*failureLog);
        throw GeneralError("API Request Failed: "
                           + (failureStatus ? std::to_string(*failureStatus) : std::string("Unknown")));
    }
    if (!reply->data)
        throw GeneralError("Received null response from API");
    co_return std::move(*reply->data);
}

} // namespace tandrel::api
