/*
 * Converts chat messages to the backend's wire form and back. Outgoing messages carry their
 * creation time as epoch milliseconds, both at the top level and in the session block. Incoming
 * messages without an item id get an id derived from their session, timestamp, role and content.
 * An incoming timestamp that does not fit a date-time raises ArgumentError.
 */
#include "MessageNetworkMapper.h"

#include "core/errors/AppError.h"
#include "core/time/EpochTime.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace tandrel {

namespace {

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint32_t shortHash(std::string_view role, std::string_view content)
{
    std::uint32_t hash = 2166136261u;
    auto feed = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 16777619u;
        }
    };
    feed(role);
    // A single zero byte between role and content keeps pairs such as "ab","c" and "a","bc" from
    // feeding identical bytes to the hash.
    feed(std::string_view("\0", 1));
    feed(content);
    return hash;
}

DateTime fromEpochMillis(std::int64_t millis)
{
    if (auto time = timeFromEpochMillis(millis))
        return *time;
    throw ArgumentError("Message timestamp " + std::to_string(millis) + " is out of range");
}

} // namespace

MessageNetwork MessageNetworkMapper::toNetwork(const Message& message, const MessageSession& session,
                                               const SessionState& state) const
{
    const auto millis = toEpochMillis(message.createdAt);
    MessageNetwork out;
    out.content = message.content;
    out.role = message.senderType;
    out.timestamp = millis;
    out.openAiSession = {session.id, message.id, millis};
    // An empty DAW session name, as the default state has, is sent as "none".
    out.proToolsSession = {state.name.empty() ? "none" : state.name, "TBD"};
    out.modality = message.modality;
    return out;
}

Message MessageNetworkMapper::fromNetwork(const MessageNetwork& message) const
{
    Message out;
    if (message.openAiSession.itemId) {
        out.id = *message.openAiSession.itemId;
    } else {
        // Eight hex digits plus the terminator. For example, session "s1", timestamp 1234 and hash
        // 0000abcd give the id "s1-1234-0000abcd".
        char hash[9];
        std::snprintf(hash, sizeof hash, "%08x", shortHash(enumName(message.role), message.content));
        out.id = message.openAiSession.id + "-" + std::to_string(message.timestamp) + "-" + hash;
    }
    out.openAiSessionId = message.openAiSession.id;
    out.proToolsSessionName = message.proToolsSession.name;
    out.content = message.content;
    out.senderType = message.role;
    out.modality = message.modality;
    out.createdAt = fromEpochMillis(message.timestamp);
    return out;
}

} // namespace tandrel
