#pragma once

#include "core/json/Json.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tandrel {

class SessionStateDataSource;

// A finished answer of the orchestrator, as the debug stream would carry it.
struct ResponseDoneEvent {
    std::vector<std::string> messages;
    std::string type = "response.done";

    bool operator==(const ResponseDoneEvent&) const = default;
};

// The agent events of the debug stream; one kind so far.
struct YoxAgentEvent {
    std::variant<ResponseDoneEvent> event;

    static YoxAgentEvent responseDone(std::vector<std::string> messages) { return {ResponseDoneEvent{std::move(messages)}}; }

    bool operator==(const YoxAgentEvent&) const = default;
    // {"messages": [...], "type": "response.done"}
    Json toJson() const;
    // "YoxAgentEvent.responseDone(messages: [a, b])"
    std::string toString() const;
};

// A server-sent-events endpoint bound to a path; nothing serves it yet.
struct ServerSentEventsHandler {
    std::string path;
};

// How the debug server would reach the application. It calls nothing on it yet.
class YoxDebugServerDelegate {
public:
    virtual ~YoxDebugServerDelegate() = default;
};

// The debug event server in its reduced form: made with its "/agentEvents" handler, never
// started, serving nothing.
class YoxDebugServer {
public:
    YoxDebugServer() : handler_{"/agentEvents"} {}

    const ServerSentEventsHandler& handler() const { return handler_; }
    YoxDebugServerDelegate* delegate() const { return delegate_; }
    // Set once; a second time raises StateError.
    void setDelegate(YoxDebugServerDelegate* delegate);

private:
    ServerSentEventsHandler handler_;
    YoxDebugServerDelegate* delegate_ = nullptr;
};

class YoxDebugServerRepository {
public:
    virtual ~YoxDebugServerRepository() = default;
    // Broadcasts a ResponseDoneEvent with these messages; dropped when nobody listens.
    virtual QCoro::Task<void> onAgentResponseDone(std::vector<std::string> messages) = 0;
};

class YoxDebugServerRepositoryImpl : public YoxDebugServerRepository, public YoxDebugServerDelegate {
public:
    // The session state is handed over by the container but not kept: nothing here reads it.
    YoxDebugServerRepositoryImpl(std::shared_ptr<YoxDebugServer> server,
                                 const std::shared_ptr<SessionStateDataSource>& sessionState = nullptr);

    // Makes this the server's delegate; a second call raises StateError naming "delegate".
    void init();
    QCoro::Task<void> onAgentResponseDone(std::vector<std::string> messages) override;
    BroadcastStream<YoxAgentEvent>& events() { return events_; }

private:
    std::shared_ptr<YoxDebugServer> server_;
    BroadcastStream<YoxAgentEvent> events_;
};

} // namespace tandrel
