/*
 * A fake realtime WebSocket service for tests. PeerHttpServer takes each incoming connection,
 * answers plain HTTP requests with 400, and hands upgrade sockets to a QWebSocketServer. acceptAll
 * records each handshake, checks its bearer against the shared client secrets, and then either
 * refuses the key or greets the client. Each text frame is recorded and passed to the listener. It
 * is then answered through a Turn by the first script step whose clientEvent equals the frame's
 * type. The queue of scripted responses and the id counter belong to the server, so every
 * connection shares them in the order the requests arrive.
 */
#include "FakeRealtime.h"

#include "peers/ClientSecrets.h"
#include "peers/PeerHttpServer.h"

#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <cctype>
#include <deque>

namespace tandrel::fakerealtime {

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    // The lengths are compared first, so the three-iterator std::equal never reads past the end of
    // b. Case is folded as ASCII.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Json sessionObject(const std::string& id)
{
    // session.update starts from this object and lays the client's fields over it.
    return Json{{"id", id}, {"object", "realtime.session"}, {"model", "gpt-realtime"}, {"modalities", {"text"}}};
}

Json functionCallItem(PeerTurn& turn, const FakeFunctionCall& call)
{
    return Json{{"id", turn.newId("item_")}, {"object", "realtime.item"}, {"type", "function_call"},
                {"status", "completed"}, {"name", call.name}, {"call_id", call.callId},
                {"arguments", call.arguments}};
}

Json messageItem(PeerTurn& turn, const ScriptedResponse& scripted)
{
    // A transcript, when one is set, makes an audio part and takes the place of the text.
    const Json part = scripted.transcript ? Json{{"type", "audio"}, {"transcript", *scripted.transcript}}
                                          : Json{{"type", "text"}, {"text", scripted.text}};
    return Json{{"id", turn.newId("item_")}, {"object", "realtime.item"}, {"type", "message"},
                {"status", "completed"}, {"role", "assistant"}, {"content", Json::array({part})}};
}

} // namespace

Json ScriptedResponse::defaultUsage()
{
    // The totals agree with each other: 20 input and 10 output make 30.
    return Json{{"total_tokens", 30},
                {"input_tokens", 20},
                {"output_tokens", 10},
                {"input_token_details", {{"cached_tokens", 0}, {"text_tokens", 20}, {"audio_tokens", 0}}},
                {"output_token_details", {{"text_tokens", 10}, {"audio_tokens", 0}}}};
}

ScriptedResponse takeNextResponse(std::deque<ScriptedResponse>& responses)
{
    // An empty queue gives a default response, so response.create is answered even when nothing is
    // scripted.
    if (responses.empty())
        return ScriptedResponse{};
    ScriptedResponse next = std::move(responses.front());
    responses.pop_front();
    return next;
}

const std::vector<ScriptStep>& scriptSteps()
{
    // The step with the empty name is played when a connection is greeted. The other steps are
    // matched by the exact event type, and play takes the first match.
    static const std::vector<ScriptStep> steps = {
        {"", [](PeerTurn& turn) {
             turn.send(Json{{"type", "session.created"}, {"session", sessionObject(turn.sessionId())}});
         }},
        {"session.update", [](PeerTurn& turn) {
             // The client's session fields override the defaults, except id and object, which stay
             // the server's. A session field that is not an object is ignored.
             Json session = sessionObject(turn.sessionId());
             if (turn.event().contains("session") && turn.event()["session"].is_object())
                 for (const auto& [key, value] : turn.event()["session"].items())
                     if (key != "id" && key != "object")
                         session[key] = value;
             turn.send(Json{{"type", "session.updated"}, {"session", session}});
         }},
        {"conversation.item.create", [](PeerTurn& turn) {
             // A missing item, or one that is not an object, becomes an empty object. The client's
             // own id is kept, while object and status are always overwritten.
             Json item = turn.event().contains("item") && turn.event()["item"].is_object() ? turn.event()["item"]
                                                                                            : Json::object();
             if (!item.contains("id"))
                 item["id"] = turn.newId("item_");
             item["object"] = "realtime.item";
             item["status"] = "completed";
             turn.send(Json{{"type", "conversation.item.created"}, {"previous_item_id", nullptr}, {"item", item}});
         }},
        {"conversation.item.delete", [](PeerTurn& turn) {
             const Json& event = turn.event();
             // A missing item_id, or one that is not a string, is echoed back as an empty string.
             const std::string id = event.contains("item_id") && event["item_id"].is_string()
                                        ? event["item_id"].get<std::string>() : std::string();
             turn.send(Json{{"type", "conversation.item.deleted"}, {"item_id", id}});
         }},
        {"response.create", [](PeerTurn& turn) {
             // The scripted response is taken before response.created is sent, so a dropBeforeDone
             // entry still uses up its place in the queue.
             const ScriptedResponse scripted = turn.nextResponse();
             const std::string id = turn.newId("resp_");
             turn.send(Json{{"type", "response.created"},
                            {"response", {{"id", id}, {"object", "realtime.response"}, {"status", "in_progress"},
                                          {"output", Json::array()}}}});
             // The client sees the response start but never sees it end. drop also makes any later
             // send on this turn do nothing.
             if (scripted.dropBeforeDone) {
                 turn.drop();
                 return;
             }
             Json output = Json::array();
             for (const auto& call : scripted.calls)
                 output.push_back(functionCallItem(turn, call));
             // When the script has any function calls, the response has no message item.
             if (scripted.calls.empty())
                 output.push_back(messageItem(turn, scripted));
             Json response{{"id", id}, {"object", "realtime.response"}, {"status", "completed"}, {"output", output}};
             // response.done carries usage only when the scripted response sets it.
             if (scripted.usage)
                 response["usage"] = *scripted.usage;
             turn.send(Json{{"type", "response.done"}, {"response", response}});
         }},
    };
    return steps;
}

const std::vector<MalformedFrame>& malformedFrames()
{
    // The third field says whether a frame goes out as a binary message. The binary payload is
    // built with an explicit length so that the leading zero byte is kept rather than ending the
    // string.
    static const std::vector<MalformedFrame> frames = {
        {"not JSON", "{\"type\": \"session.updated\",", false},
        {"an array", "[{\"type\": \"session.updated\"}]", false},
        {"a bare string", "\"session.updated\"", false},
        {"unknown type", "{\"type\": \"no.such.event\", \"event_id\": \"e1\"}", false},
        {"type not text", "{\"type\": 42, \"event_id\": \"e1\"}", false},
        {"no type", "{\"event_id\": \"e1\"}", false},
        {"missing fields", "{\"type\": \"response.done\", \"event_id\": \"e1\"}", false},
        {"field of the wrong kind", "{\"type\": \"session.updated\", \"event_id\": \"e1\", \"session\": 7}", false},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), false},
        {"binary", QByteArray("\x00\x01{\"type\":\"session.updated\"}", 27), true},
    };
    return frames;
}

std::optional<std::string> RecordedHandshake::header(const std::string& name) const
{
    // Header names match in any case, and the first match wins.
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return std::nullopt;
}

std::optional<std::string> RecordedHandshake::queryValue(const std::string& name) const
{
    // Query keys match exactly, and the first match wins.
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return std::nullopt;
}

class FakeRealtime::Server {
public:
    // number starts at 1 and follows the order of acceptance; sessionId is built from it. socket
    // is set to null once the client disconnects.
    struct Connection {
        int number = 0;
        QWebSocket* socket = nullptr;
        std::string sessionId;
        bool refused = false; // its key was wrong: nothing more is answered on it
    };

    // Binds one step to one connection and one client event. It is only ever created on the stack
    // inside play or refuseKey, so the references it holds outlive it.
    class Turn : public PeerTurn {
    public:
        Turn(Server& server, Connection& connection, const Json& event)
            : server_(server), connection_(connection), event_(event) {}
        const Json& event() const override { return event_; }
        void send(Json serverEvent) override
        {
            // After a drop, or once the socket has gone away, sends do nothing.
            if (dropped_ || !connection_.socket)
                return;
            // An event that already carries event_id is sent exactly as given.
            if (!serverEvent.contains("event_id")) {
                // The event id goes first, as the service writes it.
                Json ordered{{"event_id", newId("event_")}};
                for (auto& [key, value] : serverEvent.items())
                    ordered[key] = value;
                serverEvent = std::move(ordered);
            }
            connection_.socket->sendTextMessage(QString::fromStdString(serverEvent.dump()));
        }
        void drop() override
        {
            dropped_ = true;
            if (connection_.socket) {
                // The flush writes the frames already queued before abort throws away whatever is
                // left.
                connection_.socket->flush();
                connection_.socket->abort();
            }
        }
        // The queue belongs to the server, so responses go to whichever connection asks first.
        ScriptedResponse nextResponse() override { return takeNextResponse(server_.responses); }
        std::string sessionId() const override { return connection_.sessionId; }
        // One counter serves every prefix and every connection. A first item_1 followed by a
        // response gives resp_2.
        std::string newId(const std::string& prefix) override { return prefix + std::to_string(++server_.nextId); }

    private:
        Server& server_;
        Connection& connection_;
        const Json& event_;
        bool dropped_ = false;
    };

    explicit Server(std::uint16_t port)
        : server(QStringLiteral("fakerealtime"), QWebSocketServer::NonSecureMode),
          http("the fake realtime service", port, peers::bodyBound::realtime,
               [](const peers::PeerRequest&, const peers::PeerResponder& responder) {
                   responder.refuse(400, "only a WebSocket upgrade is served here");
               })
    {
        QObject::connect(&server, &QWebSocketServer::originAuthenticationRequired, &server,
                         [this](QWebSocketCorsAuthenticator* authenticator) {
                             // The handshake is refused whenever refuseHandshake is set, whatever
                             // the origin.
                             authenticator->setAllowed(!behaviour.refuseHandshake);
                         });
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] { acceptAll(); });
        // The handshake is read by the WebSocket server once the peers' reader took its head.
        http.onUpgrade([this](QTcpSocket* socket) { server.handleConnection(socket); });
    }

    ~Server()
    {
        for (auto& connection : connections)
            if (connection->socket) {
                // The handlers are disconnected first, so the disconnected lambda does not run
                // during abort and schedule a deleteLater for a socket that is deleted here.
                QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
                connection->socket->abort();
                delete connection->socket;
            }
    }

    void acceptAll()
    {
        // The loop drains every pending connection, because one signal can stand for several of
        // them.
        while (QWebSocket* socket = server.nextPendingConnection()) {
            auto connection = std::make_unique<Connection>();
            connection->number = static_cast<int>(connections.size()) + 1;
            connection->socket = socket;
            connection->sessionId = "sess_fake_" + std::to_string(connection->number);
            // The handshake is recorded before the check, so handshakes.back() is this
            // connection's handshake even when its key is refused.
            record(socket->request());
            const bool knownKey = hasKnownKey(handshakes.back());
            // The raw pointer stays valid because each Connection lives in its own unique_ptr and
            // none is removed while the Server lives.
            Connection* raw = connection.get();
            connections.push_back(std::move(connection));
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this, raw](const QString& text) { onText(*raw, text); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, [raw] {
                // With socket set to null, open(), Turn::send and the destructor all skip this
                // connection.
                if (raw->socket) {
                    raw->socket->deleteLater();
                    raw->socket = nullptr;
                }
            });
            // A refused connection is not greeted, and refused also stops every later answer on
            // it.
            if (!knownKey)
                refuseKey(*raw);
            else if (behaviour.greet)
                play(*raw, "", Json::object());
        }
    }

    bool hasKnownKey(const RecordedHandshake& handshake) const
    {
        // An absent Authorization header is passed on as an empty optional; whether it is accepted
        // is up to ClientSecrets.
        return peers::ClientSecrets::shared().acceptsBearer(handshake.header("Authorization"));
    }

    // The service takes the handshake, then says the key is wrong and closes with the error's
    // name as the reason.
    void refuseKey(Connection& connection)
    {
        // refused is set before the error goes out, so frames the client sends while the close is
        // under way go unanswered.
        connection.refused = true;
        Turn turn(*this, connection, Json::object());
        turn.send(Json{{"type", "error"},
                       {"error", {{"type", "invalid_request_error"}, {"code", "invalid_api_key"},
                                  {"message", "Incorrect API key provided."}, {"param", nullptr},
                                  {"event_id", nullptr}}}});
        connection.socket->close(static_cast<QWebSocketProtocol::CloseCode>(3000),
                                 QStringLiteral("invalid_request_error.invalid_api_key"));
    }

    void record(const QNetworkRequest& request)
    {
        RecordedHandshake handshake;
        // The path is taken without its query; query items are stored decoded.
        handshake.path = request.url().path().toStdString();
        for (const auto& [key, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
            handshake.query.emplace_back(key.toStdString(), value.toStdString());
        for (const QByteArray& name : request.rawHeaderList())
            handshake.headers.emplace_back(name.toStdString(), request.rawHeader(name).toStdString());
        handshakes.push_back(std::move(handshake));
    }

    void onText(Connection& connection, const QString& text)
    {
        RecordedEvent recorded;
        recorded.connection = connection.number;
        recorded.text = text.toStdString();
        // Parsing does not throw. Text that is not JSON gives a value that is not an object, so
        // its type stays empty.
        Json event = Json::parse(recorded.text, nullptr, false);
        if (event.is_object() && event.contains("type") && event["type"].is_string())
            recorded.type = event["type"].get<std::string>();
        // Every frame is recorded and passed to the listener, whether or not it is answered.
        events.push_back(recorded);
        if (listener)
            listener(recorded);
        const auto& silent = behaviour.unanswered;
        // A frame is answered only when answering is on, the key was accepted, the type is known
        // and is not in the unanswered list.
        if (behaviour.answer && !connection.refused && !recorded.type.empty()
            && std::find(silent.begin(), silent.end(), recorded.type) == silent.end())
            play(connection, recorded.type, event);
    }

    void play(Connection& connection, const std::string& clientEvent, const Json& event)
    {
        // A type that no step names gets no answer.
        for (const auto& step : scriptSteps())
            if (step.clientEvent == clientEvent) {
                Turn turn(*this, connection, event);
                step.play(turn);
                return;
            }
    }

    std::vector<QWebSocket*> open() const
    {
        std::vector<QWebSocket*> sockets;
        // Sockets that are closing or already closed are left out.
        for (const auto& connection : connections)
            if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
                sockets.push_back(connection->socket);
        return sockets;
    }

    QWebSocketServer server;
    PeerBehaviour behaviour;
    std::deque<ScriptedResponse> responses;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<RecordedHandshake> handshakes;
    std::vector<RecordedEvent> events;
    std::function<void(const RecordedEvent&)> listener;
    int nextId = 0;
    // Last: it goes first, before the sessions it hands connections to.
    peers::PeerHttpServer http;
};

FakeRealtime::FakeRealtime(std::uint16_t port) : server_(std::make_unique<Server>(port)) {}
FakeRealtime::~FakeRealtime() = default;

// The HTTP server is the one that listens; the WebSocket server is only handed sockets.
std::uint16_t FakeRealtime::port() const { return server_->http.port(); }

std::string FakeRealtime::url() const
{
    return "ws://127.0.0.1:" + std::to_string(port()) + "/v1/realtime";
}

// The new behaviour applies to the next handshake, connection or frame; whatever has already
// happened stays as it was.
void FakeRealtime::setBehaviour(PeerBehaviour behaviour) { server_->behaviour = std::move(behaviour); }
const PeerBehaviour& FakeRealtime::behaviour() const { return server_->behaviour; }

void FakeRealtime::scriptResponses(std::vector<ScriptedResponse> responses)
{
    // The new list replaces the whole queue, and any responses left over are dropped.
    server_->responses.assign(std::make_move_iterator(responses.begin()), std::make_move_iterator(responses.end()));
}

const std::vector<RecordedHandshake>& FakeRealtime::handshakes() const { return server_->handshakes; }
const std::vector<RecordedEvent>& FakeRealtime::events() const { return server_->events; }

std::vector<std::string> FakeRealtime::eventTypes() const
{
    std::vector<std::string> types;
    // There is one entry per recorded frame, in order, with an empty string for frames that had no
    // string type.
    for (const auto& event : server_->events)
        types.push_back(event.type);
    return types;
}

int FakeRealtime::openConnections() const { return static_cast<int>(server_->open().size()); }

// The event is sent as given, with no event_id added, unlike Turn::send.
void FakeRealtime::sendEvent(const Json& serverEvent) { sendText(QByteArray::fromStdString(serverEvent.dump())); }

void FakeRealtime::sendText(const QByteArray& text)
{
    // The text goes to every open connection, refused ones included.
    for (QWebSocket* socket : server_->open())
        socket->sendTextMessage(QString::fromUtf8(text));
}

void FakeRealtime::sendBinary(const QByteArray& data)
{
    for (QWebSocket* socket : server_->open())
        socket->sendBinaryMessage(data);
}

void FakeRealtime::sendMalformed(const MalformedFrame& frame)
{
    if (frame.binary)
        sendBinary(frame.payload);
    else
        sendText(frame.payload);
}

void FakeRealtime::takeConnection(QTcpSocket* socket)
{
    // This skips PeerHttpServer: the socket goes straight to the WebSocket server, which reads the
    // handshake itself.
    server_->server.handleConnection(socket);
}

void FakeRealtime::dropConnections(bool abrupt)
{
    for (QWebSocket* socket : server_->open()) {
        // abort cuts the connection with no close frame. close sends the close code and reason
        // first.
        if (abrupt)
            socket->abort();
        else
            socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("going away"));
    }
}

void FakeRealtime::onEvent(std::function<void(const RecordedEvent&)> listener)
{
    // There is only one listener; setting a new one replaces the old.
    server_->listener = std::move(listener);
}

} // namespace tandrel::fakerealtime
