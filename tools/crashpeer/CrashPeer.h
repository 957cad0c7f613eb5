#pragma once

#include "core/json/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::crashpeer {

// How the peer answers every request from now on.
struct PeerAnswer {
    int status = 200;
    std::optional<int> retryAfterSeconds; // sent with the answer (429)
    bool neverAnswer = false;              // keep the connection open and say nothing
    std::string retryAfterText;            // sent as written when set, in place of retryAfterSeconds
};

struct EnvelopeItem {
    Json header;
    Json payload; // null when the payload is not JSON
};

struct ReceivedEnvelope {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers; // as sent
    std::string body;
    bool decoded = false; // header line and items read as the envelope format says
    Json header;
    std::vector<EnvelopeItem> items;

    std::optional<std::string> headerValue(const std::string& name) const; // any case
};

// The envelope's header and items; nothing when the body is not an envelope.
std::optional<std::pair<Json, std::vector<EnvelopeItem>>> decodeEnvelope(const std::string& body);

// A crash-report service on 127.0.0.1 for tests: records every request and its decoded envelope,
// and answers as told ({"id": …} with 200 by default); a body that is no envelope is answered 400,
// as the service does.
class CrashPeer {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    explicit CrashPeer(std::uint16_t port = 0);
    ~CrashPeer();

    CrashPeer(const CrashPeer&) = delete;
    CrashPeer& operator=(const CrashPeer&) = delete;

    std::uint16_t port() const;
    // "http://<key>@127.0.0.1:<port>/<project>"
    std::string dsn(const std::string& publicKey = "0123456789abcdef0123456789abcdef",
                    const std::string& projectId = "42") const;

    void setAnswer(PeerAnswer answer);

    const std::vector<ReceivedEnvelope>& envelopes() const;
    // The payloads of every "event" item, in arrival order.
    std::vector<Json> events() const;

    void onEnvelope(std::function<void(const ReceivedEnvelope&)> listener);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace tandrel::crashpeer
