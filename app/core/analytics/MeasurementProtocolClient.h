#pragma once

#include "core/json/Json.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace tandrel {

// Where and as what the analytics events go. Nothing is sent unless all three are set (see
// README "Settings"); the secret travels only to that address and is never logged.
struct MeasurementProtocolOptions {
    // TANDREL_ANALYTICS_URL; Google Analytics' own collection address when not set.
    std::string url = "https://www.google-analytics.com/mp/collect";
    std::string firebaseAppId; // TANDREL_ANALYTICS_FIREBASE_APP_ID
    std::string apiSecret;     // TANDREL_ANALYTICS_API_SECRET
    std::chrono::milliseconds timeout{10000};
    // Events sent within this time of each other share one request.
    std::chrono::milliseconds batchDelay{2000};

    bool enabled() const { return !url.empty() && !firebaseAppId.empty() && !apiSecret.empty(); }
    static MeasurementProtocolOptions fromEnvironment();
};

// What has not reached the service yet: events not written out (gathered, or in a request still
// waiting for its connection), and requests written out that have no answer yet.
struct MeasurementBacklog {
    std::size_t unsentEvents = 0;
    std::size_t unansweredRequests = 0;
    std::size_t unansweredEvents = 0;

    bool empty() const { return unsentEvents == 0 && unansweredRequests == 0; }
};

// Posts events to Google Analytics 4 over its Measurement Protocol for a Firebase app, on the
// event loop, never awaited. Events gathered within `batchDelay` go in one request, up to the
// protocol's 25 events and body size, one user each. An event past the protocol's limits is
// refused here with a warning instead of being dropped silently by the service.
class MeasurementProtocolClient {
public:
    MeasurementProtocolClient(MeasurementProtocolOptions options, std::string appInstanceId);
    // Runs no event loop: what is still gathered or unanswered is dropped (flushAtExit first),
    // and a warning counts the events that came after the exit flush.
    ~MeasurementProtocolClient();

    // False when the event was refused before sending, or came after the exit flush (counted,
    // never sent: nothing waits for it any more).
    bool send(const std::string& name, const Json& parameters, const std::optional<std::string>& userId);
    // Sends the gathered events now.
    void flush();
    // Nothing gathered and every request answered.
    bool isIdle() const { return backlog().empty(); }
    MeasurementBacklog backlog() const;
    // For the exit, after the main loop ends and before any service goes: sends what is gathered
    // (and while it waits what is gathered goes on the loop's next turn) and runs the event loop
    // until nothing is unsent or unanswered or `bound` has passed. True when all were answered;
    // else a warning names what is left, and requests not written out yet are ended unsent. From
    // its end on, events are only counted.
    bool flushAtExit(std::chrono::milliseconds bound);

    const std::string& appInstanceId() const { return appInstanceId_; }

private:
    Json requestBody(const Json& events, const std::optional<std::string>& userId) const;
    void post(const std::string& body, std::string names, std::size_t events);
    // Ends the requests not written out yet, so that what the exit warning calls dropped is.
    void dropUnwritten();

    struct OpenRequest {
        std::size_t events = 0;
        bool written = false;
    };

    MeasurementProtocolOptions options_;
    std::string appInstanceId_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QTimer> batchTimer_;
    Json batch_ = Json::array();
    std::optional<std::string> batchUserId_;
    std::size_t batchBytes_ = 0;
    std::map<QNetworkReply*, OpenRequest> open_;
    bool exitFlushEnded_ = false;
    std::size_t eventsAfterExitFlush_ = 0;
};

// This installation's app instance id (32 lower-case hex digits), kept in the file at `path`:
// read when the file holds one, else made and written there.
std::string appInstanceIdAt(const std::string& path);

} // namespace tandrel
