#include "realtime/agent/OpenAiMessageHandlerMixin.h"

#include "core/log/LogService.h"
#include "core/text/Utf8.h"

#include <optional>

namespace tandrel::realtime {

QCoro::Task<void> OpenAiMessageHandlerMixin::handleServerMessage(std::string text)
{
    std::optional<OpenAiMessageServer> message;
    try {
        message.emplace(decodeServerFrame(text, m_limits));
    } catch (const UnknownServerEventType& unknown) {
        noteUnknownType(unknown.eventType());
    }
    if (!message)
        co_return;
    // The text is no longer needed while the handler waits; a 100 KB frame need not stay twice.
    std::string().swap(text);
    if (message->as<OpenAiMessageServerSessionCreated>())
        m_unknownTypes.clear();
    co_await message->visit([this](const auto& event) { return dispatch(event); });
}

void OpenAiMessageHandlerMixin::noteUnknownType(const std::string& name)
{
    // The name comes from the peer: a long one is cut for the log (a whole code point kept).
    constexpr std::size_t kMaxShown = 80;
    std::string type = truncateUtf8(name, kMaxShown);
    if (type.size() < name.size())
        type += "…";
    // Bounded: a peer inventing a new kind per frame cannot grow the set without end.
    constexpr std::size_t kMaxRemembered = 256;
    if (m_unknownTypes.contains(name) || m_unknownTypes.size() >= kMaxRemembered) {
        LogService::d("Dropped a realtime event of the unknown type \"" + type + "\"");
        return;
    }
    m_unknownTypes.insert(name);
    LogService::w("Realtime events of the unknown type \"" + type + "\" are dropped");
}

QCoro::Task<void> OpenAiMessageHandlerMixin::ignored()
{
    co_return;
}

} // namespace tandrel::realtime
