/*
 * Maps one conversation item to a chat-history message. Only items of type "message" give one. The
 * first content part decides both the modality and which of its strings becomes the content, and
 * one reading of the injected clock supplies both the creation time and any fallback id.
 */
#include "OpenAiResponseMessageMapper.h"

#include <chrono>

namespace tandrel {

// An empty clock is replaced by the system clock, so m_now is always callable.
OpenAiResponseMessageMapper::OpenAiResponseMessageMapper(Clock now)
    : m_now(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); }))
{
}

std::optional<Message> OpenAiResponseMessageMapper::call(const OpenAiItem& item, const std::string& openAiSessionId) const
{
    if (item.type != "message")
        return std::nullopt;

    const OpenAiContent* first = item.content && !item.content->empty() ? &item.content->front() : nullptr;
    // An item with no content, or whose first part is not "audio", counts as text; an audio part
    // yields its transcript and any other part its text. Either may be absent, which leaves the
    // content empty.
    const AgentModality modality = first && first->type == "audio" ? AgentModality::voice : AgentModality::text;
    const std::optional<std::string>* chosen = nullptr;
    if (first)
        chosen = modality == AgentModality::voice ? &first->transcript : &first->text;

    const DateTime now = m_now();
    Message message;
    // Without an id, a clock reading 42 ms after the epoch gives "unknown_42".
    message.id = item.id ? *item.id : "unknown_" + std::to_string(toEpochMillis(now));
    message.openAiSessionId = openAiSessionId;
    message.content = chosen && *chosen ? **chosen : std::string();
    // Any role other than "assistant", including an absent one, becomes a user message.
    message.senderType = item.role == "assistant" ? MessageSenderType::assistant : MessageSenderType::user;
    message.modality = modality;
    message.createdAt = now;
    return message;
}

} // namespace tandrel
