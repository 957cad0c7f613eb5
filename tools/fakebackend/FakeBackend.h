#pragma once

#include "IdTokens.h"

#include "peers/ClientSecrets.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::fakebackend {

// How the backend answers one request.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false; // close the connection instead of answering (after the delay)
    std::vector<std::pair<std::string, std::string>> headers; // sent besides the usual ones (Location, Retry-After)
    // When set, the body goes out one byte per interval after the headers: a slow but live peer.
    std::chrono::milliseconds trickle{0};
    // When set, the body is made anew for each request (a new client secret for each fetch).
    std::function<std::string()> makeBody;
    // Given only to a signed-in user, as the service serves its users: a request without a valid
    // ID token (IdTokens.h) is answered 401 with the service's error body instead.
    bool forSignedInUser = false;
};

// One route of the backend: a method and a path, or a path prefix followed by exactly one
// segment (when `path` ends with "/"), with the answer it gives unless a test scripts another.
struct FakeRoute {
    std::string name;
    std::string method;
    std::string path;
    ScriptedAnswer answer;
};

// Every route the fake knows, in one table. Later work adds its routes here.
const std::vector<FakeRoute>& fakeRoutes();

// The session route's own answer: a new client secret for every fetch by a signed-in user,
// minted by the shared client secrets (peers/ClientSecrets.h) so that the realtime peers take it,
// living `lifetime`.
ScriptedAnswer issuedSession(std::chrono::seconds lifetime = peers::ClientSecrets::defaultLifetime);

struct RecordedRequest {
    std::string route; // the route's name; empty when no route matched
    std::string method;
    std::string path;  // as sent, percent-encoding kept
    std::vector<std::pair<std::string, std::string>> query; // decoded, in the order sent
    std::vector<std::pair<std::string, std::string>> headers; // as sent, repeats kept
    std::string body;

    // How many times the header came, in any case.
    int headerCount(const std::string& name) const;
    std::optional<std::string> header(const std::string& name) const;
};

// A stand-in for the maker's backend on 127.0.0.1: records every request and answers each route
// from its script, else with the route's own answer. Unknown routes answer 404. A HEAD request
// takes the GET route of its path and gets that answer's head alone.
class FakeBackend {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    explicit FakeBackend(std::uint16_t port = 0);
    ~FakeBackend();

    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Answers for the next requests of the route, in order; then the route's own answer again.
    // Throws std::invalid_argument for a route name not in the table.
    void script(const std::string& route, std::vector<ScriptedAnswer> answers);
    // Replaces the route's own answer for the rest of this backend's life.
    void setAnswer(const std::string& route, ScriptedAnswer answer);
    // The account service's project whose users this backend serves (kEmulatorProject unless
    // set): an ID token of any other project is refused as the service refuses one.
    void setAccountProject(std::string project);
    // The answer to requests that match no route (404 unless set): a stand-in for another service.
    void setUnknownRouteAnswer(ScriptedAnswer answer);
    // Answers the route from what each request asks for, in place of its own answer (scripted
    // answers still come first): a server that answers in any order, as often as asked.
    void answerWith(const std::string& route, std::function<ScriptedAnswer(const RecordedRequest&)> responder);
    // Holds every answer this much longer, without holding up the requests on other connections
    // (those on one connection are answered in turn): the round trip to a server far away.
    void setLatency(std::chrono::milliseconds latency);
    // The most requests that were waiting for their answers at the same time.
    int mostRequestsAtOnce() const;

    const std::vector<RecordedRequest>& requests() const;
    void clearRequests();

    // Called with every request once it is recorded (the program prints them).
    void onRequest(std::function<void(const RecordedRequest&, const ScriptedAnswer&)> listener);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace tandrel::fakebackend
