#pragma once

#include "core/json/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::analyticspeer {

// One request as it arrived, and what is wrong with it by the Measurement Protocol's rules for a
// Firebase app (the real service takes such a request and drops it silently; the peer says why).
struct ReceivedHit {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query; // as sent, in order
    std::string contentType;
    std::string body;
    Json json; // the body parsed; null when it is not JSON
    std::vector<std::string> problems;

    std::string queryValue(const std::string& name) const;
    // The events' names with their parameters, in order.
    std::vector<std::pair<std::string, Json>> events() const;
};

// A collection endpoint on 127.0.0.1 for tests: POST /mp/collect?firebase_app_id=…&api_secret=…
// with a JSON body; answers 204 like the service, whatever it found.
class AnalyticsPeer {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    AnalyticsPeer(std::string firebaseAppId, std::string apiSecret, std::uint16_t port = 0);
    ~AnalyticsPeer();

    AnalyticsPeer(const AnalyticsPeer&) = delete;
    AnalyticsPeer& operator=(const AnalyticsPeer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>/mp/collect"
    std::string url() const;

    const std::vector<ReceivedHit>& hits() const;
    void onHit(std::function<void(const ReceivedHit&)> listener);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace tandrel::analyticspeer
