/*
 * Writes every analytics call to the debug log and, when it has a Measurement Protocol client,
 * sends it on through that client. setUserId and setDefaultParameters only store state that write
 * attaches to every later event. flushAtExit goes to the client.
 */
#include "FirebaseAnalyticsProvider.h"

#include "core/log/LogService.h"

namespace tandrel {

namespace {

// Built outside the coroutines: g++ 12 cannot take braced lists of string literals inside one.
Json screenViewParameters(const std::string& screenClass, const std::string& screenName)
{
    Json parameters = Json::object();
    parameters["screen_class"] = screenClass;
    parameters["screen_name"] = screenName;
    return parameters;
}

Json methodParameter(const std::string& method)
{
    Json parameters = Json::object();
    parameters["method"] = method;
    return parameters;
}

} // namespace

// Anything that is not an object gives an empty object.
Json withoutNulls(const Json& parameters)
{
    Json kept = Json::object();
    if (!parameters.is_object())
        return kept;
    for (const auto& [key, value] : parameters.items())
        if (!value.is_null())
            kept[key] = value;
    return kept;
}

FirebaseAnalyticsProvider::FirebaseAnalyticsProvider(std::shared_ptr<MeasurementProtocolClient> client)
    : client_(std::move(client))
{
}

void FirebaseAnalyticsProvider::write(const std::string& name, const Json& parameters) const
{
    if (client_) {
        // Event parameters override defaults with the same key: defaults {a:1, b:2} and parameters
        // {b:3} give {a:1, b:3}.
        Json merged = defaults_;
        for (const auto& [key, value] : parameters.items())
            merged[key] = value;
        // The user id is sent as stored, which may be none.
        client_->send(name, merged, userId_);
    }
    // The log line is built only at debug level.
    if (!LogService::enabled(LogLevel::debug))
        return;
    // The log shows the event's parameters and the defaults apart, not the merged set sent to the
    // client.
    std::string line = "Analytics event " + name;
    if (!parameters.empty())
        line += " " + json::dumpSafe(parameters);
    if (!defaults_.empty())
        line += " defaults " + json::dumpSafe(defaults_);
    if (userId_)
        line += " user " + *userId_;
    LogService::debug(line);
}

QCoro::Task<void> FirebaseAnalyticsProvider::logEvent(std::string name, Json parameters)
{
    // Nulls are removed only here; the other events build their parameters from texts.
    write(name, withoutNulls(parameters));
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::logScreenView(std::string screenClass, std::string screenName)
{
    write("screen_view", screenViewParameters(screenClass, screenName));
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::logLogin(std::string method)
{
    write("login", methodParameter(method));
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::logSignUp(std::string method)
{
    write("sign_up", methodParameter(method));
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::logAppOpen()
{
    write("app_open", Json::object());
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::setUserId(std::optional<std::string> userId)
{
    userId_ = std::move(userId);
    // Only whether an id is set is logged, not the id itself.
    LogService::debug(userId_ ? "Analytics user id set" : "Analytics user id cleared");
    co_return;
}

QCoro::Task<void> FirebaseAnalyticsProvider::setDefaultParameters(Json parameters)
{
    // New defaults replace the earlier ones entirely; they are not merged with them.
    defaults_ = withoutNulls(parameters);
    LogService::debug("Analytics default parameters set");
    co_return;
}

bool FirebaseAnalyticsProvider::flushAtExit(std::chrono::milliseconds bound)
{
    // Without a client nothing is held back, so the flush is complete.
    return client_ ? client_->flushAtExit(bound) : true;
}

} // namespace tandrel
