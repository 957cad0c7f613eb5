#pragma once

#include "core/analytics/AnalyticsProvider.h"

#include <memory>
#include <vector>

namespace tandrel {

// The one entry point of analytics: each call goes to every provider in list order, each awaited.
// A provider's error reaches the caller, and the providers after it are not called.
class AnalyticsService {
public:
    explicit AnalyticsService(std::vector<std::shared_ptr<AnalyticsProvider>> providers);

    QCoro::Task<void> logEvent(std::string name, Json parameters);
    QCoro::Task<void> logScreenView(std::string screenClass, std::string screenName);
    QCoro::Task<void> logLogin(std::string method);
    QCoro::Task<void> logSignUp(std::string method);
    QCoro::Task<void> logAppOpen();
    QCoro::Task<void> setUserId(std::optional<std::string> userId);
    QCoro::Task<void> setDefaultParameters(Json parameters);
    // At exit, before any service goes: each provider sends what it holds back, within `bound`
    // in all. True when nothing is left.
    bool flushAtExit(std::chrono::milliseconds bound);

    // The application's own screen events.
    QCoro::Task<void> screenOpened(std::string screenName, std::string screenClass);
    QCoro::Task<void> screenClosed(std::string screenName, std::string screenClass);
    QCoro::Task<void> screenReplaced(std::string oldScreenName, std::string screenName, std::string screenClass);

private:
    std::vector<std::shared_ptr<AnalyticsProvider>> providers_;
};

} // namespace tandrel
