/*
 * Turns usage JSON into the totals' structs and adds them up. Each fromJson reads key by key over
 * a fallback, so a partial or oddly typed file never fails. Each add sums counts through countSum,
 * so they stop at the int64 limits instead of wrapping. SessionTotalUsage::addUsage and
 * addServerData take one raw realtime response or server cost record, default missing counts to
 * zero, and fold them into the running total. Both stamp lastUpdated and lastOperation with the
 * current UTC time.
 */
#include "UsageRecords.h"

#include "core/log/LogService.h"
#include "core/time/EpochTime.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

namespace tandrel::agents {

namespace {

// A null value counts as missing, so every reader below treats an explicit null like an absent key
// and keeps its fallback.
const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const Json* value = json::find(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// Any number, cut toward zero; anything else keeps the fallback.
std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback)
{
    const Json* value = member(object, key);
    if (!value || !value->is_number())
        return fallback;
    // Integers pass through as int64. A double is truncated, so 2.9 gives 2 and -2.9 gives -2.
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    const double real = value->get<double>();
    // NaN, infinities and magnitudes beyond 9.0e18, a bound just under the int64 maximum of about
    // 9.22e18, keep the fallback.
    if (!std::isfinite(real) || std::fabs(real) > 9.0e18)
        return fallback;
    return static_cast<std::int64_t>(real);
}

double realOr(const Json& object, std::string_view key, double fallback)
{
    const Json* value = member(object, key);
    // Integers read as doubles too, while strings and booleans keep the fallback.
    return value && value->is_number() ? value->get<double>() : fallback;
}

// A date outside the clock's range cannot be held and reads like an unreadable one.
std::optional<IsoDateTime> fromMillis(qint64 ms)
{
    const auto time = timeFromEpochMillis(ms);
    return time ? std::optional<IsoDateTime>(IsoDateTime::utc(*time)) : std::nullopt;
}

// An ISO-8601 text turned into UTC (a text without zone is local time); now when unreadable.
IsoDateTime dateOrNow(const Json& object, std::string_view key, const IsoDateTime& fallback)
{
    const Json* value = member(object, key);
    // Missing or null keeps the fallback. A value that is present but not a string, or text Qt
    // cannot parse as an ISO date-time with milliseconds, gives now instead.
    if (!value)
        return fallback;
    if (!value->is_string())
        return utcNow();
    const auto parsed = QDateTime::fromString(QString::fromStdString(value->get<std::string>()), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return utcNow();
    return fromMillis(parsed.toMSecsSinceEpoch()).value_or(utcNow());
}

const Json& mapOrEmpty(const Json& object, std::string_view key)
{
    // A function-local static, so the returned reference stays valid after the call whatever the
    // key.
    static const Json empty = Json::object();
    const Json* value = member(object, key);
    return value && value->is_object() ? *value : empty;
}

} // namespace

std::int64_t countSum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // __builtin_add_overflow reports overflow instead of wrapping. An overflowing sum has the sign
    // of b, so the int64 maximum plus 1 stays at the maximum, and the minimum plus -1 stays at the
    // minimum.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

CachedTokenDetails CachedTokenDetails::operator+(const CachedTokenDetails& other) const
{
    return {countSum(textTokens, other.textTokens), countSum(audioTokens, other.audioTokens)};
}

IsoDateTime utcNow()
{
    return IsoDateTime::utc(std::chrono::system_clock::now());
}

MemorySnapshot MemorySnapshot::ofChars(std::int64_t chars)
{
    MemorySnapshot snapshot;
    snapshot.timestamp = utcNow();
    snapshot.chars = chars;
    // Rounds up by adding 3 before dividing: 10 chars give 13 / 4 = 3 tokens, 8 give 2, and 0 give
    // 0.
    snapshot.approxTokens = (chars + 3) / 4;
    return snapshot;
}

MemorySnapshot MemorySnapshot::fromJson(const Json& json)
{
    MemorySnapshot snapshot;
    snapshot.timestamp = dateOrNow(json, "timestamp", utcNow());
    snapshot.chars = intOr(json, "chars", 0);
    snapshot.approxTokens = intOr(json, "approx_tokens", 0);
    // The optional counts stay empty unless the key holds a non-null value, so writing back omits
    // them again.
    if (member(json, "history_count"))
        snapshot.historyCount = intOr(json, "history_count", 0);
    if (member(json, "tracks_count"))
        snapshot.tracksCount = intOr(json, "tracks_count", 0);
    return snapshot;
}

CachedTokenDetails CachedTokenDetails::fromJson(const Json& json, const CachedTokenDetails& fallback)
{
    return {intOr(json, "text_tokens", fallback.textTokens), intOr(json, "audio_tokens", fallback.audioTokens)};
}

void TokenDetails::add(const TokenDetails& other)
{
    textTokens = countSum(textTokens, other.textTokens);
    audioTokens = countSum(audioTokens, other.audioTokens);
    cachedTokens = countSum(cachedTokens, other.cachedTokens);
    cachedTokensDetails = cachedTokensDetails + other.cachedTokensDetails;
}

TokenDetails TokenDetails::fromJson(const Json& json, const TokenDetails& fallback)
{
    TokenDetails details;
    details.textTokens = intOr(json, "text_tokens", fallback.textTokens);
    details.audioTokens = intOr(json, "audio_tokens", fallback.audioTokens);
    details.cachedTokens = intOr(json, "cached_tokens", fallback.cachedTokens);
    // Nested details are read over the fallback's nested details only when an object is present.
    // Otherwise the fallback's nested details are kept whole.
    const Json* cached = member(json, "cached_tokens_details");
    details.cachedTokensDetails = cached && cached->is_object()
                                      ? CachedTokenDetails::fromJson(*cached, fallback.cachedTokensDetails)
                                      : fallback.cachedTokensDetails;
    return details;
}

void UsageMetrics::add(const UsageMetrics& other)
{
    totalTokens = countSum(totalTokens, other.totalTokens);
    inputTokens = countSum(inputTokens, other.inputTokens);
    outputTokens = countSum(outputTokens, other.outputTokens);
    inputTokenDetails.add(other.inputTokenDetails);
    outputTokenDetails.add(other.outputTokenDetails);
}

UsageMetrics UsageMetrics::fromJson(const Json& json, const UsageMetrics& fallback)
{
    UsageMetrics usage;
    usage.totalTokens = intOr(json, "total_tokens", fallback.totalTokens);
    usage.inputTokens = intOr(json, "input_tokens", fallback.inputTokens);
    usage.outputTokens = intOr(json, "output_tokens", fallback.outputTokens);
    // mapOrEmpty turns a missing or non-object details value into an empty object, so every field
    // of that side keeps the fallback.
    usage.inputTokenDetails = TokenDetails::fromJson(mapOrEmpty(json, "input_token_details"),
                                                     fallback.inputTokenDetails);
    usage.outputTokenDetails = TokenDetails::fromJson(mapOrEmpty(json, "output_token_details"),
                                                      fallback.outputTokenDetails);
    return usage;
}

SessionTotalUsage SessionTotalUsage::initial(std::string sessionId)
{
    SessionTotalUsage total;
    total.sessionId = std::move(sessionId);
    const auto now = utcNow();
    total.startTime = now;
    total.lastUpdated = now;
    total.lastOperation = now;
    // The five server usage keys start at zero in this order, which the stored object keeps.
    total.serverUsage = Json{{"total_tokens", 0}, {"input_tokens", 0}, {"output_tokens", 0},
                             {"prompt_tokens", 0}, {"completion_tokens", 0}};
    return total;
}

SessionTotalUsage SessionTotalUsage::fromJson(const Json& json, const SessionTotalUsage& fallback)
{
    SessionTotalUsage total;
    const Json* id = member(json, "session_id");
    // A non-string id, such as a number, keeps the fallback's id.
    total.sessionId = id && id->is_string() ? id->get<std::string>() : fallback.sessionId;
    total.startTime = dateOrNow(json, "start_time", fallback.startTime);
    total.lastUpdated = dateOrNow(json, "last_updated", fallback.lastUpdated);
    total.totalCalls = intOr(json, "total_calls", fallback.totalCalls);
    total.totalServerCalls = intOr(json, "total_server_calls", fallback.totalServerCalls);
    total.totalServerCost = realOr(json, "total_server_cost", fallback.totalServerCost);
    total.totalServerTime = realOr(json, "total_server_time", fallback.totalServerTime);
    const Json* serverUsage = member(json, "server_usage");
    total.serverUsage = serverUsage && serverUsage->is_object() ? *serverUsage : fallback.serverUsage;
    total.usage = UsageMetrics::fromJson(mapOrEmpty(json, "usage"), fallback.usage);
    total.lastOperation = dateOrNow(json, "last_operation", fallback.lastOperation);
    // A missing or non-array timeline keeps the fallback's list. An array is read item by item
    // through MemorySnapshot::fromJson, so a non-object item becomes a zero snapshot stamped now.
    const auto timeline = [&](std::string_view key, const std::vector<MemorySnapshot>& otherwise) {
        const Json* list = member(json, key);
        if (!list || !list->is_array())
            return otherwise;
        std::vector<MemorySnapshot> out;
        for (const auto& item : *list)
            out.push_back(MemorySnapshot::fromJson(item));
        return out;
    };
    total.memoryRawTimeline = timeline("memory_raw_timeline", fallback.memoryRawTimeline);
    total.memoryProjectionTimeline = timeline("memory_projection_timeline", fallback.memoryProjectionTimeline);
    return total;
}

void SessionTotalUsage::addUsage(const Json& data)
{
    const Json* usageJson = member(data, "usage");
    // A response without a usage object changes nothing, not even the call count or the times.
    if (!usageJson || !usageJson->is_object())
        return;
    // Reads one side's details with zero defaults. A missing details or cached-details object
    // reads as empty, so its counts are zero.
    const auto side = [&](std::string_view key) {
        const Json& details = mapOrEmpty(*usageJson, key);
        const Json& cached = mapOrEmpty(details, "cached_tokens_details");
        TokenDetails out;
        out.textTokens = intOr(details, "text_tokens", 0);
        out.audioTokens = intOr(details, "audio_tokens", 0);
        out.cachedTokens = intOr(details, "cached_tokens", 0);
        out.cachedTokensDetails = {intOr(cached, "text_tokens", 0), intOr(cached, "audio_tokens", 0)};
        return out;
    };
    UsageMetrics call;
    call.inputTokenDetails = side("input_token_details");
    call.outputTokenDetails = side("output_token_details");
    call.totalTokens = intOr(*usageJson, "total_tokens",
                             countSum(countSum(call.inputTokenDetails.textTokens, call.inputTokenDetails.audioTokens),
                                      countSum(call.outputTokenDetails.textTokens,
                                               call.outputTokenDetails.audioTokens)));
    call.inputTokens = intOr(*usageJson, "input_tokens", 0);
    call.outputTokens = intOr(*usageJson, "output_tokens", 0);

    // Worked example: a stored input of 100 and output of 50, plus a call of 40 and 10, give 140
    // and 60, and the stored total becomes 200.
    usage.add(call);
    // The stored total is input plus output, whatever the calls said their totals were.
    usage.totalTokens = countSum(usage.inputTokens, usage.outputTokens);
    totalCalls = countSum(totalCalls, 1);
    const auto now = utcNow();
    lastUpdated = now;
    lastOperation = now;
}

void SessionTotalUsage::addServerData(const Json& data)
{
    const double cost = realOr(data, "cost", 0.0);
    const double time = realOr(data, "time", 0.0);
    // A record without operation_count counts as one server call, while one with 3 adds 3.
    const std::int64_t operations = intOr(data, "operation_count", 1);
    const Json& callUsage = mapOrEmpty(data, "usage");
    LogService::d("Server usage details: " + json::dumpSafe(callUsage));

    // A stored server_usage that is not an object is replaced by an empty one before the five keys
    // are summed.
    if (!serverUsage.is_object())
        serverUsage = Json::object();
    for (const char* key : {"total_tokens", "input_tokens", "output_tokens", "prompt_tokens", "completion_tokens"})
        serverUsage[key] = countSum(intOr(serverUsage, key, 0), intOr(callUsage, key, 0));

    // Cost and time are plain double sums, without the saturation the counts get.
    totalServerCost += cost;
    totalServerTime += time;
    totalServerCalls = countSum(totalServerCalls, operations);
    const auto now = utcNow();
    lastUpdated = now;
    lastOperation = now;
}

} // namespace tandrel::agents
