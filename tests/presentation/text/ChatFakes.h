/*
 * Test doubles for the chat screens. FakeWatch stands in for a watched query: it replays its
 * latest value to each new listener and pushes later values to all of them. FakeMessageRepository
 * serves its message and session streams from two of these. FakeOrchestratorAgentRepository
 * records what is sent and each modality switch, then passes both on to the real implementation.
 * The helpers build messages with chosen ids, senders and ages.
 */
#pragma once

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "core/messages/MessageRepository.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace tandrel::test {

// A watched query a test drives: a new listener gets the current result (once there is one),
// then every result pushed while it listens.
template <class T>
class FakeWatch {
public:
    db::WatchStream<T> stream()
    {
        // Each subscription gets a new id, starting at 1 and never reused. The error sink is
        // ignored, since this fake never reports an error.
        return db::WatchStream<T>([this](typename db::WatchStream<T>::ValueSink values,
                                         typename db::WatchStream<T>::ErrorSink) {
            const int id = ++m_nextId;
            m_sinks[id] = values;
            // A listener that arrives after a push gets the latest value at once; before the first
            // push it gets nothing.
            if (m_current)
                values(*m_current);
            // Cancelling removes just this listener, which `listeners()` then no longer counts.
            return Subscription([this, id] { m_sinks.erase(id); });
        });
    }
    void push(T value)
    {
        // Stored first so later listeners get it too, then sent to every current listener in id
        // order.
        m_current = value;
        for (auto& [id, sink] : m_sinks)
            sink(value);
    }
    std::size_t listeners() const { return m_sinks.size(); }

private:
    int m_nextId = 0;
    std::map<int, typename db::WatchStream<T>::ValueSink> m_sinks;
    std::optional<T> m_current;
};

class FakeMessageRepository : public MessageRepository {
public:
    db::WatchStream<std::vector<Message>> getMessagesStream() override { return messages.stream(); }
    db::WatchStream<std::vector<MessageSession>> getMessageSessionsStream() override
    {
        // Counts each request for the session stream, so a test can check that the cubit asks only
        // once.
        ++sessionStreams;
        return sessions.stream();
    }
    // Adding does nothing here; tests push results through the watches instead.
    QCoro::Task<void> addMessages(std::vector<Message>, std::string) override { co_return; }
    QCoro::Task<void> addMessageSession(MessageSession) override { co_return; }

    FakeWatch<std::vector<Message>> messages;
    FakeWatch<std::vector<MessageSession>> sessions;
    int sessionStreams = 0;
};

// Records what the screens hand to the conversation; `onSend` runs inside the hand-over.
class FakeOrchestratorAgentRepository : public agents::OrchestratorAgentRepositoryImpl {
public:
    void sendMessage(std::string text) override
    {
        // Runs before the text is recorded or passed on, so a test sees the cubit's state in the
        // middle of the send.
        if (onSend)
            onSend();
        sent.push_back(text);
        OrchestratorAgentRepositoryImpl::sendMessage(std::move(text));
    }
    void setAgentModality(AgentModality modality) override
    {
        modalities.push_back(modality);
        // Recorded, then passed on to the real implementation as well.
        OrchestratorAgentRepositoryImpl::setAgentModality(modality);
    }

    std::vector<std::string> sent;
    std::vector<AgentModality> modalities;
    std::function<void()> onSend;
};

// A message of the history, `minutesAgo` before a fixed moment.
inline Message chatMessage(std::string id, std::string content, MessageSenderType sender, int minutesAgo = 0,
                           std::optional<std::string> proToolsSessionName = std::nullopt)
{
    Message message;
    message.id = std::move(id);
    message.openAiSessionId = "session-1";
    message.content = std::move(content);
    message.senderType = sender;
    message.proToolsSessionName = std::move(proToolsSessionName);
    // Each call reads the clock, so `minutesAgo` 2 gives a time two minutes before that call.
    message.createdAt = std::chrono::system_clock::now() - std::chrono::minutes(minutesAgo);
    return message;
}

// n messages, newest first, alternating user and assistant.
inline std::vector<Message> chatHistory(int n, const std::string& prefix = "m")
{
    std::vector<Message> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto sender = i % 2 == 0 ? MessageSenderType::assistant : MessageSenderType::user;
        // Example for n = 3: m3 from the assistant, now, with the session name "Mix Session"; m2
        // from the user, a minute ago; m1 from the assistant, two minutes ago. Every third
        // message, counting from the newest, carries the name.
        out.push_back(chatMessage(prefix + std::to_string(n - i), "Message number " + std::to_string(n - i), sender, i,
                                  i % 3 == 0 ? std::optional<std::string>("Mix Session") : std::nullopt));
    }
    return out;
}

} // namespace tandrel::test
