/*
 * Declares the request and reply of the session-pass entry post as Model records.
 * SessionPassEntryRequest wraps one SessionPassEntryIn, which can embed the realtime-session
 * record declared first, so the declaration order follows containment. SessionPassEntryResponse
 * reports the stored id and when it was stored.
 */
#pragma once

#include "api/models/Model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Session-pass entries posted to the backend.

namespace tandrel::api {

// A realtime session, and optionally one item of it.
struct OpenAISessionIn : Model<OpenAISessionIn> {
    static constexpr std::string_view modelName = "OpenAISessionIn";

    // id is the only required member. itemId and timestamp are optional, so this timestamp, unlike
    // the one in SessionPassEntryIn, may be absent.
    std::string id{};
    std::optional<std::string> itemId;
    std::optional<std::int64_t> timestamp;

    static constexpr auto fields()
    {
        using S = OpenAISessionIn;
        return std::tuple{
            requiredField("id", &S::id),
            optionalField("itemId", &S::itemId),
            optionalField("timestamp", &S::timestamp),
        };
    }
};

// One session-pass entry; `timestamp` in milliseconds since the Unix epoch.
struct SessionPassEntryIn : Model<SessionPassEntryIn> {
    static constexpr std::string_view modelName = "SessionPassEntryIn";

    std::string key{};
    // value is nullable and has no declared structure here, so this model does not fix the shape
    // of the data stored under key.
    std::optional<JsonValue> value;
    // timestamp is required and value-initialized to 0. An entry built without setting it carries
    // 0, not the current time.
    std::int64_t timestamp{};
    std::optional<std::string> id;
    std::optional<OpenAISessionIn> openAiSession;

    static constexpr auto fields()
    {
        using S = SessionPassEntryIn;
        return std::tuple{
            requiredField("key", &S::key),
            nullableField("value", &S::value),
            requiredField("timestamp", &S::timestamp),
            optionalField("id", &S::id),
            optionalField("openAiSession", &S::openAiSession),
        };
    }
};

// The body of POST "/session-pass/entry".
struct SessionPassEntryRequest : Model<SessionPassEntryRequest> {
    static constexpr std::string_view modelName = "SessionPassEntryRequest";

    std::string sessionId{};
    SessionPassEntryIn entry{};
    std::optional<std::string> proToolsSessionName;
    // app is optional and, like the entry value, has no declared structure in this model.
    std::optional<JsonValue> app;

    static constexpr auto fields()
    {
        using S = SessionPassEntryRequest;
        return std::tuple{
            requiredField("sessionId", &S::sessionId),
            requiredField("entry", &S::entry),
            optionalField("proToolsSessionName", &S::proToolsSessionName),
            optionalField("app", &S::app),
        };
    }
};

// The reply of POST "/session-pass/entry".
struct SessionPassEntryResponse : Model<SessionPassEntryResponse> {
    static constexpr std::string_view modelName = "SessionPassEntryResponse";

    bool ok{};
    std::string id{};
    // All three members are required. storedAt is kept as text, unlike the integer millisecond
    // timestamp of the entry, and nothing here parses it.
    std::string storedAt{};

    static constexpr auto fields()
    {
        using S = SessionPassEntryResponse;
        return std::tuple{
            requiredField("ok", &S::ok),
            requiredField("id", &S::id),
            requiredField("storedAt", &S::storedAt),
        };
    }
};

} // namespace tandrel::api

// Every model declared in this file has one macro line here, in declaration order.
TANDREL_API_EXTERN_MODEL(OpenAISessionIn)
TANDREL_API_EXTERN_MODEL(SessionPassEntryIn)
TANDREL_API_EXTERN_MODEL(SessionPassEntryRequest)
TANDREL_API_EXTERN_MODEL(SessionPassEntryResponse)
