#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tandrel {

// A span attribute as the tracer hands it over; monostate is a null value.
using SpanAttributeValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<std::string>>;
using SpanAttributes = std::vector<std::pair<std::string, SpanAttributeValue>>;

using TraceId = std::array<std::uint8_t, 16>;
using SpanId = std::array<std::uint8_t, 8>;

// Numbers as the trace wire format has them.
enum class SpanKind { unspecified = 0, internal = 1, server = 2, client = 3, producer = 4, consumer = 5 };
enum class SpanStatusCode { unset = 0, ok = 1, error = 2 };

struct SpanEvent {
    std::string name;
    std::uint64_t timeUnixNano = 0;
    SpanAttributes attributes;
};

// Who produced the spans: the program (resource) and the tracer's name (scope). Shared by every
// span of one provider.
struct SpanOrigin {
    SpanAttributes resource;
    std::string scopeName;
    std::string scopeVersion;
};

// What a span processor sees of a span: a copy taken when it started or ended, so exporters
// can carry it anywhere.
struct FinishedSpan {
    SpanAttributes attributes;
    SpanId spanId{};
    TraceId traceId{};
    std::optional<SpanId> parentSpanId; // none for the root of a trace
    std::string name;
    SpanKind kind = SpanKind::internal;
    std::uint64_t startUnixNano = 0;
    std::uint64_t endUnixNano = 0;
    std::vector<SpanEvent> events;
    SpanStatusCode status = SpanStatusCode::unset;
    std::string statusMessage;
    std::uint32_t droppedAttributes = 0;
    std::uint32_t droppedEvents = 0;
    std::shared_ptr<const SpanOrigin> origin;
};

// Sees every span of a provider. onEnd runs on the thread that ended the span and must not
// block it; a processor that exports hands the work on.
class SpanProcessor {
public:
    virtual ~SpanProcessor() = default;
    virtual void onStart(const FinishedSpan& /*span*/) {}
    virtual void onEnd(const FinishedSpan& span) = 0;
    // Starts sending what is queued; returns at once.
    virtual void forceFlush() {}
    virtual void shutdown() {}
    // Nothing queued and nothing on its way.
    virtual bool isIdle() const { return true; }
};

} // namespace tandrel
