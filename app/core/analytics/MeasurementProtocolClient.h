#pragma once

#include "core/json/Json.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace tandrel {

// Where and as what the analytics events go. Nothing is sent unless all three are set (see
// README "Settings"); the secret travels only to that address and is never logged.
struct MeasurementProtocolOptions {
    // TANDREL_ANALYTICS_URL; Google Analytics' own collection address when not set.
    std::string url = "https://www.google-analytics.com/mp/collect";
    std::string firebaseAppId; // TANDREL_ANALYTICS_FIREBASE_APP_ID
    std::string apiSecret;     // TANDREL_ANALYTICS_API_SECRET
    std::chrono::milliseconds timeout{10000};

    bool enabled() const { return !url.empty() && !firebaseAppId.empty() && !apiSecret.empty(); }
    static MeasurementProtocolOptions fromEnvironment();
};

// Posts events to Google Analytics 4 over its Measurement Protocol for a Firebase app: one request
// per event, on the event loop, never awaited. An event past the protocol's limits is refused
// here with a warning instead of being dropped silently by the service.
class MeasurementProtocolClient {
public:
    MeasurementProtocolClient(MeasurementProtocolOptions options, std::string appInstanceId);
    ~MeasurementProtocolClient();

    // False when the event was refused before sending.
    bool send(const std::string& name, const Json& parameters, const std::optional<std::string>& userId);

    const std::string& appInstanceId() const { return appInstanceId_; }

private:
    MeasurementProtocolOptions options_;
    std::string appInstanceId_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

// This installation's app instance id (32 lower-case hex digits), kept in the file at `path`:
// read when the file holds one, else made and written there.
std::string appInstanceIdAt(const std::string& path);

} // namespace tandrel
