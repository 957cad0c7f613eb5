#pragma once

#include "core/analytics/AnalyticsProvider.h"

namespace tandrel {

// The analytics service's provider. The service is not reachable from here, so each event is
// written to the log at debug level, as the service would receive it: name and parameters, with
// the default parameters and the user id that it would attach.
class FirebaseAnalyticsProvider : public AnalyticsProvider {
public:
    QCoro::Task<void> logEvent(std::string name, Json parameters) override;
    QCoro::Task<void> logScreenView(std::string screenClass, std::string screenName) override;
    QCoro::Task<void> logLogin(std::string method) override;
    QCoro::Task<void> logSignUp(std::string method) override;
    QCoro::Task<void> logAppOpen() override;
    QCoro::Task<void> setUserId(std::optional<std::string> userId) override;
    QCoro::Task<void> setDefaultParameters(Json parameters) override;

private:
    void write(const std::string& name, const Json& parameters) const;

    std::optional<std::string> userId_;
    Json defaults_ = Json::object();
};

// The parameters whose value is not null, in their order.
Json withoutNulls(const Json& parameters);

} // namespace tandrel
