/*
 * Declares the JSON shapes for reporting realtime usage to the billing endpoint and reading its
 * reply. Members keep camelCase names while entityField maps them to snake_case keys, so
 * sequenceNo is sent as sequence_no. The request wraps a list of increment items with a channel
 * string.
 */
#pragma once

#include "api/entity/EntityRecord.h"
#include "api/entity/IsoDateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {

// One usage report of a realtime response (written only).
struct UsageIncrementItemNetwork {
    std::string sessionId;
    std::int64_t sequenceNo = 0;
    std::string idempotencyKey;
    std::string provider;
    std::string model;
    // Written through JsonCodec<IsoDateTime>, as toIso8601 text that ends in Z for UTC readings.
    IsoDateTime timestamp;
    // Starts as an empty JSON object, not null, so an item built without usage still holds an
    // object.
    Json providerUsage = Json::object(); // the realtime service's usage record, unchanged

    static constexpr auto jsonFields()
    {
        using R = UsageIncrementItemNetwork;
        return std::tuple{entityField("sessionId", "session_id", &R::sessionId),
                          entityField("sequenceNo", "sequence_no", &R::sequenceNo),
                          entityField("idempotencyKey", "idempotency_key", &R::idempotencyKey),
                          entityField("provider", "provider", &R::provider),
                          entityField("model", "model", &R::model),
                          entityField("timestamp", "timestamp", &R::timestamp),
                          entityField("providerUsage", "provider_usage", &R::providerUsage)};
    }
    TANDREL_ENTITY(UsageIncrementItemNetwork)
};

// Body of POST /billing/usage (written only).
struct UsageIngestRequestNetwork {
    std::vector<UsageIncrementItemNetwork> increments;
    std::string channel;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("increments", "increments", &UsageIngestRequestNetwork::increments),
                          entityField("channel", "channel", &UsageIngestRequestNetwork::channel)};
    }
    TANDREL_ENTITY(UsageIngestRequestNetwork)
};

// Reply of POST /billing/usage.
struct UsageIngestResponseNetwork {
    // Read from total_billable_ktokens; a double, so fractions of a thousand survive.
    double totalBillableTokens = 0; // thousands of tokens
    // Kept as plain strings; no date check happens here, unlike IsoDateTime fields.
    std::string periodStart;
    std::string periodEnd;

    static constexpr auto jsonFields()
    {
        using R = UsageIngestResponseNetwork;
        return std::tuple{entityField("totalBillableTokens", "total_billable_ktokens", &R::totalBillableTokens),
                          entityField("periodStart", "period_start", &R::periodStart),
                          entityField("periodEnd", "period_end", &R::periodEnd)};
    }
    TANDREL_ENTITY(UsageIngestResponseNetwork)
};

} // namespace tandrel
