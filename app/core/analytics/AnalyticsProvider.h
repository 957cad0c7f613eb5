#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace tandrel {

// One analytics back end. Parameters are a JSON object; a null value means "not given".
class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;

    virtual QCoro::Task<void> logEvent(std::string name, Json parameters) = 0;
    virtual QCoro::Task<void> logScreenView(std::string screenClass, std::string screenName) = 0;
    virtual QCoro::Task<void> logLogin(std::string method) = 0;
    virtual QCoro::Task<void> logSignUp(std::string method) = 0;
    virtual QCoro::Task<void> logAppOpen() = 0;
    virtual QCoro::Task<void> setUserId(std::optional<std::string> userId) = 0;
    virtual QCoro::Task<void> setDefaultParameters(Json parameters) = 0;
    // At exit, while the event loop can still run and before any service goes: sends what the
    // provider holds back, waiting at most `bound`. True when nothing is left. A provider that
    // holds nothing back has nothing to do.
    virtual bool flushAtExit(std::chrono::milliseconds /*bound*/) { return true; }
};

} // namespace tandrel
