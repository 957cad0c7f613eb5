#pragma once

#include "agents/runtime/AgentTracer.h"
#include "agents/runtime/BaseFunctionCallController.h"
#include "agents/system/ClearConversationHistoryNotifier.h"
#include "realtime/entities/RealtimeEntities.h"

#include "core/streams/Subscription.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace tandrel::realtime {
class BaseAgent;
}

namespace tandrel::agents {

// What every function-call controller does: it follows its agent's life, deletes the agent's
// remembered items when the DAW session changes, and answers the shared fallback tool.
class BaseFunctionCallControllerImpl : public BaseFunctionCallController {
public:
    BaseFunctionCallControllerImpl(AgentTracer& tracer, ClearConversationHistoryNotifier& notifier);

    void onAgentCreated(realtime::BaseAgent& agent) override;
    // Subscribes again after a disconnect, so a reconnected agent still forgets on a session change.
    void onAgentConnected() override;
    void onAgentDisconnected(realtime::BaseAgent& agent) override;

    // True when the call was answered here: the base answers "handleFallback" only. `spanKey` is
    // the key the agent opened the call's tool span under (toolCallKey), where it is completed.
    virtual QCoro::Task<bool> handleFunctionCall(OpenAiItem item, std::optional<OpenAiUsage> usage,
                                                 std::string spanKey);

    bool isSubscribedToClearing() const { return m_clearSubscription.active(); }

protected:
    // Sends the fallback answer through the agent; nothing when the call has no arguments. The
    // call's span ends under `spanKey` on every path, sent or not.
    QCoro::Task<void> handleFallback(OpenAiItem item, std::string spanKey);
    void subscribeToClearing();

    // Null once the agent has gone.
    realtime::BaseAgent* agent() const { return m_agentAlive.expired() ? nullptr : m_agent; }
    AgentTracer& tracer() { return m_tracer; }

private:
    realtime::BaseAgent* m_agent = nullptr;
    std::weak_ptr<const int> m_agentAlive;
    AgentTracer& m_tracer;
    ClearConversationHistoryNotifier& m_notifier;
    Subscription m_clearSubscription;
};

} // namespace tandrel::agents
