#pragma once

#include "core/messages/Message.h"
#include "realtime/entities/RealtimeEntities.h"

#include <functional>
#include <optional>
#include <string>

namespace tandrel {

// Turns a conversation item into a message of the local chat history; other items give none.
class OpenAiResponseMessageMapper {
public:
    using Clock = std::function<DateTime()>;

    // The clock gives the creation time and the fallback id; tests pass a fixed one.
    explicit OpenAiResponseMessageMapper(Clock now = {});

    std::optional<Message> call(const OpenAiItem& item, const std::string& openAiSessionId) const;

private:
    Clock m_now;
};

} // namespace tandrel
