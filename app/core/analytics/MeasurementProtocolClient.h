#pragma once

#include "core/json/Json.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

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

// What has not reached the service yet: events never handed to the network (gathered, or in a
// request waiting here for its turn), and requests handed to it that have no answer yet. The
// network writes in a thread of its own, so each of those may have gone out.
struct MeasurementBacklog {
    std::size_t unsentEvents = 0;
    std::size_t unansweredRequests = 0;
    std::size_t unansweredEvents = 0;

    bool empty() const { return unsentEvents == 0 && unansweredRequests == 0; }
};

// Posts events to Google Analytics 4 over its Measurement Protocol for a Firebase app, on the
// event loop, never awaited. Events gathered within `batchDelay` go in one request, up to the
// protocol's 25 events and body size, one user each. An event past the protocol's limits is
// refused here with a warning instead of being dropped silently by the service. At most six
// requests are open at once, as many as the network opens connections to one service; the rest
// wait here, so the events that surely never went out are known.
class MeasurementProtocolClient {
public:
    MeasurementProtocolClient(MeasurementProtocolOptions options, std::string appInstanceId);
    // Runs no event loop: what is still gathered, waiting or unanswered is dropped (flushAtExit
    // first), and a warning counts the events that came after the exit flush.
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
    // else a warning names what is left, and what was never handed to the network is dropped, so
    // it never goes out. From its end on, events are only counted.
    bool flushAtExit(std::chrono::milliseconds bound);

    const std::string& appInstanceId() const { return appInstanceId_; }

private:
    Json requestBody(const Json& events, const std::optional<std::string>& userId) const;

    struct Request {
        std::string body;
        std::string names;
        std::size_t events = 0;
    };
    // Hands waiting requests to the network while fewer than six are open.
    void postWaiting();
    void post(Request built);
    // Drops what was never handed to the network, so that what the exit warning calls dropped is.
    void dropUnsent();

    MeasurementProtocolOptions options_;
    std::string appInstanceId_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QTimer> batchTimer_;
    Json batch_ = Json::array();
    std::optional<std::string> batchUserId_;
    std::size_t batchBytes_ = 0;
    std::deque<Request> waiting_;
    std::map<QNetworkReply*, std::size_t> open_; // with its events
    bool exitFlushEnded_ = false;
    std::size_t eventsAfterExitFlush_ = 0;
};

// This installation's app instance id (32 lower-case hex digits), kept in the file at `path`:
// read when the file holds one, else made and written there.
std::string appInstanceIdAt(const std::string& path);

} // namespace tandrel
