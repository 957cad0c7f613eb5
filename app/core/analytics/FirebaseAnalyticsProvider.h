#pragma once

#include "core/analytics/AnalyticsProvider.h"
#include "core/analytics/MeasurementProtocolClient.h"

#include <memory>

namespace tandrel {

// The analytics service's provider. Each event is written to the log at debug level as the
// service receives it: name and parameters, with the default parameters and the user id that it
// attaches. With a client, the event also goes to the service (the default parameters merged
// under the event's own); without one nothing leaves the machine.
class FirebaseAnalyticsProvider : public AnalyticsProvider {
public:
    explicit FirebaseAnalyticsProvider(std::shared_ptr<MeasurementProtocolClient> client = nullptr);

    QCoro::Task<void> logEvent(std::string name, Json parameters) override;
    QCoro::Task<void> logScreenView(std::string screenClass, std::string screenName) override;
    QCoro::Task<void> logLogin(std::string method) override;
    QCoro::Task<void> logSignUp(std::string method) override;
    QCoro::Task<void> logAppOpen() override;
    QCoro::Task<void> setUserId(std::optional<std::string> userId) override;
    QCoro::Task<void> setDefaultParameters(Json parameters) override;
    bool flushAtExit(std::chrono::milliseconds bound) override;

    const std::shared_ptr<MeasurementProtocolClient>& client() const { return client_; }
    // Drops the client (its requests end with it, no loop runs): from here on events only reach
    // the log. For the container's reset, which ends the client even when work left waiting
    // still holds this provider.
    void dropClient() { client_.reset(); }

private:
    void write(const std::string& name, const Json& parameters) const;

    std::shared_ptr<MeasurementProtocolClient> client_;
    std::optional<std::string> userId_;
    Json defaults_ = Json::object();
};

// The parameters whose value is not null, in their order.
Json withoutNulls(const Json& parameters);

} // namespace tandrel
