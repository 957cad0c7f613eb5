/*
 * Fans each analytics call out to the providers one after another, awaiting each in list order.
 * The screen events are built here as plain events and go through logEvent, so every provider sees
 * them as ordinary events. flushAtExit shares one time budget across the providers.
 */
#include "AnalyticsService.h"

#include <algorithm>

namespace tandrel {

namespace {

// Built outside the coroutines: g++ 12 cannot take braced lists of string literals inside one.
Json screenParameters(const std::string& screenName, const std::string& screenClass)
{
    // The keys screen_name and screen_class are the parameters of every screen event; a
    // replacement adds old_screen_name.
    Json parameters = Json::object();
    parameters["screen_name"] = screenName;
    parameters["screen_class"] = screenClass;
    return parameters;
}

Json replacedParameters(const std::string& oldScreenName, const std::string& screenName, const std::string& screenClass)
{
    Json parameters = Json::object();
    parameters["old_screen_name"] = oldScreenName;
    parameters["screen_name"] = screenName;
    parameters["screen_class"] = screenClass;
    return parameters;
}

} // namespace

AnalyticsService::AnalyticsService(std::vector<std::shared_ptr<AnalyticsProvider>> providers)
    : providers_(std::move(providers))
{
}

QCoro::Task<void> AnalyticsService::logEvent(std::string name, Json parameters)
{
    // The provider calls take their arguments by value, so each provider gets its own copy of the
    // name and parameters.
    for (const auto& provider : providers_)
        co_await provider->logEvent(name, parameters);
}

QCoro::Task<void> AnalyticsService::logScreenView(std::string screenClass, std::string screenName)
{
    for (const auto& provider : providers_)
        co_await provider->logScreenView(screenClass, screenName);
}

QCoro::Task<void> AnalyticsService::logLogin(std::string method)
{
    for (const auto& provider : providers_)
        co_await provider->logLogin(method);
}

QCoro::Task<void> AnalyticsService::logSignUp(std::string method)
{
    for (const auto& provider : providers_)
        co_await provider->logSignUp(method);
}

QCoro::Task<void> AnalyticsService::logAppOpen()
{
    for (const auto& provider : providers_)
        co_await provider->logAppOpen();
}

QCoro::Task<void> AnalyticsService::setUserId(std::optional<std::string> userId)
{
    for (const auto& provider : providers_)
        co_await provider->setUserId(userId);
}

QCoro::Task<void> AnalyticsService::setDefaultParameters(Json parameters)
{
    for (const auto& provider : providers_)
        co_await provider->setDefaultParameters(parameters);
}

bool AnalyticsService::flushAtExit(std::chrono::milliseconds bound)
{
    // The deadline is fixed once, so the bound covers all providers together rather than each one.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool done = true;
    for (const auto& provider : providers_) {
        // Each provider gets what is left of the budget: with a bound of 500 ms and a first flush
        // that takes 450 ms, the second provider gets 50 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A budget already used up is passed as 0 ms, never as a negative time. The call comes
        // before && done, so every provider is still flushed after one reports that something is
        // left.
        done = provider->flushAtExit(std::max(left, std::chrono::milliseconds(0))) && done;
    }
    return done;
}

QCoro::Task<void> AnalyticsService::screenOpened(std::string screenName, std::string screenClass)
{
    // Arguments are named first: g++ 12 mishandles temporaries inside co_await.
    std::string event = "screen_opened";
    Json parameters = screenParameters(screenName, screenClass);
    // The event goes through logEvent, so a provider's error stops the providers after it, as with
    // any event.
    co_await logEvent(std::move(event), std::move(parameters));
}

QCoro::Task<void> AnalyticsService::screenClosed(std::string screenName, std::string screenClass)
{
    std::string event = "screen_closed";
    Json parameters = screenParameters(screenName, screenClass);
    co_await logEvent(std::move(event), std::move(parameters));
}

QCoro::Task<void> AnalyticsService::screenReplaced(std::string oldScreenName, std::string screenName,
                                                   std::string screenClass)
{
    std::string event = "screen_replaced";
    Json parameters = replacedParameters(oldScreenName, screenName, screenClass);
    co_await logEvent(std::move(event), std::move(parameters));
}

} // namespace tandrel
