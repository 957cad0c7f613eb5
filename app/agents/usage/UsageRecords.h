#pragma once

#include "api/entity/IsoDateTime.h"
#include "core/json/JsonCodec.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// The size of one memory text sent to the model.
struct MemorySnapshot {
    IsoDateTime timestamp; // UTC
    std::int64_t chars = 0;
    std::int64_t approxTokens = 0;
    std::optional<std::int64_t> historyCount;
    std::optional<std::int64_t> tracksCount;

    bool operator==(const MemorySnapshot&) const = default;

    // chars / 4 rounded up, stamped now.
    static MemorySnapshot ofChars(std::int64_t chars);

    static constexpr auto jsonFields()
    {
        using S = MemorySnapshot;
        return std::tuple{field("timestamp", &S::timestamp), field("chars", &S::chars),
                          field("approx_tokens", &S::approxTokens),
                          field("history_count", &S::historyCount, FieldRule::OmitIfAbsent),
                          field("tracks_count", &S::tracksCount, FieldRule::OmitIfAbsent)};
    }

    Json toJson() const { return recordToJson(*this); }
    // Numbers cut to integers; missing counts 0; a missing or unreadable time is now.
    static MemorySnapshot fromJson(const Json& json);
};

// Counts add up within the integer's range and stay at its end: a total file may hold any number,
// and the sum must neither wrap nor keep the file from being updated.
std::int64_t countSum(std::int64_t a, std::int64_t b);

struct CachedTokenDetails {
    std::int64_t textTokens = 0;
    std::int64_t audioTokens = 0;

    bool operator==(const CachedTokenDetails&) const = default;
    CachedTokenDetails operator+(const CachedTokenDetails& other) const;

    static constexpr auto jsonFields()
    {
        using S = CachedTokenDetails;
        return std::tuple{field("text_tokens", &S::textTokens), field("audio_tokens", &S::audioTokens)};
    }

    Json toJson() const { return recordToJson(*this); }
    static CachedTokenDetails fromJson(const Json& json, const CachedTokenDetails& fallback);
};

struct TokenDetails {
    std::int64_t textTokens = 0;
    std::int64_t audioTokens = 0;
    std::int64_t cachedTokens = 0;
    CachedTokenDetails cachedTokensDetails;

    bool operator==(const TokenDetails&) const = default;
    void add(const TokenDetails& other);

    static constexpr auto jsonFields()
    {
        using S = TokenDetails;
        return std::tuple{field("text_tokens", &S::textTokens), field("audio_tokens", &S::audioTokens),
                          field("cached_tokens", &S::cachedTokens),
                          field("cached_tokens_details", &S::cachedTokensDetails)};
    }

    Json toJson() const { return recordToJson(*this); }
    static TokenDetails fromJson(const Json& json, const TokenDetails& fallback);
};

struct UsageMetrics {
    std::int64_t totalTokens = 0;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    TokenDetails inputTokenDetails;
    TokenDetails outputTokenDetails;

    bool operator==(const UsageMetrics&) const = default;
    void add(const UsageMetrics& other);

    static constexpr auto jsonFields()
    {
        using S = UsageMetrics;
        return std::tuple{field("total_tokens", &S::totalTokens), field("input_tokens", &S::inputTokens),
                          field("output_tokens", &S::outputTokens),
                          field("input_token_details", &S::inputTokenDetails),
                          field("output_token_details", &S::outputTokenDetails)};
    }

    Json toJson() const { return recordToJson(*this); }
    static UsageMetrics fromJson(const Json& json, const UsageMetrics& fallback);
};

// The running total of one realtime session.
struct SessionTotalUsage {
    std::string sessionId;
    IsoDateTime startTime;
    IsoDateTime lastUpdated;
    std::int64_t totalCalls = 0;
    std::int64_t totalServerCalls = 0;
    double totalServerCost = 0.0;
    double totalServerTime = 0.0;
    // Kept in the order the keys were first written.
    Json serverUsage = Json::object();
    UsageMetrics usage;
    IsoDateTime lastOperation;
    std::vector<MemorySnapshot> memoryRawTimeline;
    std::vector<MemorySnapshot> memoryProjectionTimeline;

    bool operator==(const SessionTotalUsage&) const = default;

    static SessionTotalUsage initial(std::string sessionId);

    static constexpr auto jsonFields()
    {
        using S = SessionTotalUsage;
        return std::tuple{field("session_id", &S::sessionId),
                          field("start_time", &S::startTime),
                          field("last_updated", &S::lastUpdated),
                          field("total_calls", &S::totalCalls),
                          field("total_server_calls", &S::totalServerCalls),
                          field("total_server_cost", &S::totalServerCost),
                          field("total_server_time", &S::totalServerTime),
                          field("server_usage", &S::serverUsage),
                          field("usage", &S::usage),
                          field("last_operation", &S::lastOperation),
                          field("memory_raw_timeline", &S::memoryRawTimeline),
                          field("memory_projection_timeline", &S::memoryProjectionTimeline)};
    }

    Json toJson() const { return recordToJson(*this); }
    // Key by key over the fallback: missing or null keys keep the fallback's value.
    static SessionTotalUsage fromJson(const Json& json, const SessionTotalUsage& fallback);

    // One realtime response: data["usage"] is its token usage.
    void addUsage(const Json& data);
    // One server command's cost record.
    void addServerData(const Json& data);
};

// Now, as a UTC date-time.
IsoDateTime utcNow();

} // namespace tandrel::agents
