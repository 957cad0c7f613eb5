/*
 * Declares the JSON shapes of the server-side chat history: a stored message, the two sessions it
 * links to, and the pages and save reply of the history endpoints. Each struct lists its members
 * in a constexpr jsonFields tuple of entityField entries giving the member name, the JSON key and
 * a member pointer; in this file every key equals the member name. MessageNetwork nests both
 * session structs by value, and MessagesPage and SessionsPage wrap a list with an optional cursor.
 */
#pragma once

#include "core/entities/ChatEnums.h"
#include "api/entity/EntityRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

struct OpenAISessionNetwork {
    std::string id;
    // itemId and timestamp are optional, so a session record can lack them, while id is always a
    // string.
    std::optional<std::string> itemId;
    std::optional<std::int64_t> timestamp; // milliseconds since the Unix epoch

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("id", "id", &OpenAISessionNetwork::id),
                          entityField("itemId", "itemId", &OpenAISessionNetwork::itemId),
                          entityField("timestamp", "timestamp", &OpenAISessionNetwork::timestamp)};
    }
    TANDREL_ENTITY(OpenAISessionNetwork)
};

struct ProToolsSessionNetwork {
    std::string name;
    // Both are plain strings, so a default session has an empty name and path.
    std::string path;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("name", "name", &ProToolsSessionNetwork::name),
                          entityField("path", "path", &ProToolsSessionNetwork::path)};
    }
    TANDREL_ENTITY(ProToolsSessionNetwork)
};

// One message of the server-side chat history (body of POST /message-history).
struct MessageNetwork {
    std::string content;
    // A default-constructed message is a text message from the user with timestamp 0.
    MessageSenderType role = MessageSenderType::user;
    std::int64_t timestamp = 0; // milliseconds since the Unix epoch
    // Held by value, so every message carries both session objects, even when their strings are
    // empty.
    OpenAISessionNetwork openAiSession;
    ProToolsSessionNetwork proToolsSession;
    AgentModality modality = AgentModality::text;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("content", "content", &MessageNetwork::content),
                          entityField("role", "role", &MessageNetwork::role),
                          entityField("timestamp", "timestamp", &MessageNetwork::timestamp),
                          entityField("openAiSession", "openAiSession", &MessageNetwork::openAiSession),
                          entityField("proToolsSession", "proToolsSession", &MessageNetwork::proToolsSession),
                          entityField("modality", "modality", &MessageNetwork::modality)};
    }
    TANDREL_ENTITY(MessageNetwork)
};

// Reply of GET /message-history/by-openai-session/<id>.
struct MessagesPage {
    // Each element has the MessageNetwork shape above, nested sessions included.
    std::vector<MessageNetwork> items;
    // Optional: a reply may carry no cursor at all.
    std::optional<std::string> nextCursor;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("items", "items", &MessagesPage::items),
                          entityField("nextCursor", "nextCursor", &MessagesPage::nextCursor)};
    }
    TANDREL_ENTITY(MessagesPage)
};

// Reply of GET /message-history/openai-sessions.
struct SessionsPage {
    // Only ids; the messages of one session come from the MessagesPage reply.
    std::vector<std::string> sessionIds;
    std::optional<std::string> nextCursor;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("sessionIds", "sessionIds", &SessionsPage::sessionIds),
                          entityField("nextCursor", "nextCursor", &SessionsPage::nextCursor)};
    }
    TANDREL_ENTITY(SessionsPage)
};

// Reply of POST /message-history.
struct SaveResponse {
    std::string userId;
    std::string messageId;
    // Unlike MessageNetwork::timestamp, no unit is stated for this value.
    std::int64_t timestamp = 0;
    // A default-constructed reply reports false.
    bool stored = false;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("userId", "userId", &SaveResponse::userId),
                          entityField("messageId", "messageId", &SaveResponse::messageId),
                          entityField("timestamp", "timestamp", &SaveResponse::timestamp),
                          entityField("stored", "stored", &SaveResponse::stored)};
    }
    TANDREL_ENTITY(SaveResponse)
};

} // namespace tandrel
