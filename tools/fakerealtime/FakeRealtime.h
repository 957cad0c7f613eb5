#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>

class QTcpSocket;

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::fakerealtime {

using Json = nlohmann::ordered_json;

struct FakeFunctionCall {
    std::string callId;
    std::string name;
    std::string arguments; // JSON text, as the service sends it
};

// One answer to "response.create": function calls, or else a final assistant message.
struct ScriptedResponse {
    std::vector<FakeFunctionCall> calls;
    std::string text = "Done.";
    std::optional<Json> usage = defaultUsage(); // none: the response carries no usage
    bool dropBeforeDone = false; // send "response.created", then cut the connection
    // The final message is spoken: its one content part is audio with this transcript.
    std::optional<std::string> transcript;

    static Json defaultUsage();
};

// What the peer does besides answering.
struct PeerBehaviour {
    bool refuseHandshake = false; // the opening handshake is rejected
    bool greet = true;            // "session.created" as soon as a connection opens
    bool answer = true;           // answer client events from the script (else record only)
    // Client event types recorded but never answered, e.g. "session.update" for a service that
    // never confirms the session.
    std::vector<std::string> unanswered;
};

struct RecordedHandshake {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;   // decoded, in the order sent
    std::vector<std::pair<std::string, std::string>> headers; // as sent

    std::optional<std::string> header(const std::string& name) const; // any case
    std::optional<std::string> queryValue(const std::string& name) const;
};

struct RecordedEvent {
    int connection = 0;  // 1 for the first connection, and so on
    std::string text;    // the frame as sent
    std::string type;    // its "type", or empty when the frame is no JSON object with a text type
};

class FakeRealtime;

// The context a script step plays in: the client event and the connection it came on.
class PeerTurn {
public:
    virtual ~PeerTurn() = default;
    virtual const Json& event() const = 0;
    virtual void send(Json serverEvent) = 0;
    virtual void drop() = 0; // cut the connection without a closing handshake
    virtual ScriptedResponse nextResponse() = 0;
    virtual std::string sessionId() const = 0;
    virtual std::string newId(const std::string& prefix) = 0;
};

// What the peer answers to one kind of client event ("" stands for a connection that opened).
struct ScriptStep {
    std::string clientEvent;
    std::function<void(PeerTurn&)> play;
};

// Every scripted answer, in one table. Later work adds its steps here.
const std::vector<ScriptStep>& scriptSteps();

// Takes the next scripted answer off the queue; the default answer once the script has run out.
ScriptedResponse takeNextResponse(std::deque<ScriptedResponse>& responses);

// Frames the service should never send, each of a kind a reader must survive.
struct MalformedFrame {
    std::string name;
    QByteArray payload;
    bool binary = false;
};
const std::vector<MalformedFrame>& malformedFrames();

// A stand-in for the realtime model service on 127.0.0.1: a WebSocket server that records every
// handshake and client event and answers from the script table. As the service, it takes only a
// client secret the backend issued that has not expired (peers/ClientSecrets.h); any other key is
// told so and closed. The opening handshake is read first by the peers' HTTP server
// (peers/PeerHttpServer.h), which refuses one it cannot read; any other request is refused 400.
class FakeRealtime {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    explicit FakeRealtime(std::uint16_t port = 0);
    ~FakeRealtime();

    FakeRealtime(const FakeRealtime&) = delete;
    FakeRealtime& operator=(const FakeRealtime&) = delete;

    std::uint16_t port() const;
    // "ws://127.0.0.1:<port>/v1/realtime"
    std::string url() const;

    void setBehaviour(PeerBehaviour behaviour);
    const PeerBehaviour& behaviour() const;
    // Answers for the next "response.create" events, in order; then a plain final message.
    void scriptResponses(std::vector<ScriptedResponse> responses);

    const std::vector<RecordedHandshake>& handshakes() const;
    const std::vector<RecordedEvent>& events() const;
    std::vector<std::string> eventTypes() const;
    int openConnections() const;

    // To every open connection.
    void sendEvent(const Json& serverEvent);
    void sendText(const QByteArray& text);
    void sendBinary(const QByteArray& data);
    void sendMalformed(const MalformedFrame& frame);
    // Takes a connection another server accepted on the same origin, its opening handshake still
    // unread, and serves it as its own (the peer owns the socket from then on).
    void takeConnection(QTcpSocket* socket);

    // Cuts every connection; abrupt skips the closing handshake.
    void dropConnections(bool abrupt = true);

    // Called with every client event once it is recorded (the program prints them).
    void onEvent(std::function<void(const RecordedEvent&)> listener);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace tandrel::fakerealtime
