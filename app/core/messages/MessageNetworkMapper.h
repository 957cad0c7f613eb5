#pragma once

#include "api/entity/MessageNetwork.h"
#include "core/messages/Message.h"

namespace tandrel {

class MessageNetworkMapper {
public:
    MessageNetwork toNetwork(const Message& message, const MessageSession& session, const SessionState& state) const;
    // A backend item without itemId gets an id from its session, time and a short hash of role
    // and content: the bare time would let two messages of one millisecond overwrite each other.
    // Raises ArgumentError for a timestamp outside the range of a date-time.
    Message fromNetwork(const MessageNetwork& message) const;
};

} // namespace tandrel
