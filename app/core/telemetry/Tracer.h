#pragma once

#include "core/telemetry/SpanData.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// Where a span hangs in its trace: the parent a child span names.
struct SpanContext {
    TraceId traceId{};
    SpanId spanId{};
};

// Caps on what one span keeps: attribute texts are cut (on a character boundary), attributes
// and events beyond their count are dropped and counted.
struct SpanLimits {
    std::size_t maxAttributeLength = 16 * 1024;
    std::size_t maxAttributes = 128;
    std::size_t maxEvents = 128;
};

class SpanSink;

// One operation in progress. Everything after end() is ignored, so ending twice is harmless.
// Used on one thread (the event loop); what processors get is a copy.
class Span {
public:
    Span(std::shared_ptr<SpanSink> sink, FinishedSpan data);

    void setAttribute(const std::string& key, SpanAttributeValue value);
    void setAttribute(const std::string& key, const char* value) { setAttribute(key, SpanAttributeValue(std::string(value))); }
    void addEvent(const std::string& name, SpanAttributes attributes = {});
    void setStatus(SpanStatusCode code, const std::string& message = {});
    void end();

    bool hasEnded() const { return ended_; }
    SpanContext context() const { return {data_.traceId, data_.spanId}; }
    // The span as it stands, for tests and processors.
    const FinishedSpan& data() const { return data_; }

private:
    std::shared_ptr<SpanSink> sink_;
    FinishedSpan data_;
    bool ended_ = false;
};

// A named source of spans of one provider.
class Tracer {
public:
    Tracer(std::shared_ptr<SpanSink> sink, std::shared_ptr<const SpanOrigin> origin);

    // Without a parent the span starts a new trace. Attributes are set in the given order.
    std::shared_ptr<Span> startSpan(const std::string& name, SpanAttributes attributes = {},
                                    SpanKind kind = SpanKind::internal,
                                    const std::optional<SpanContext>& parent = std::nullopt);

private:
    std::shared_ptr<SpanSink> sink_;
    std::shared_ptr<const SpanOrigin> origin_;
};

// Owns the processors and hands out tracers. A processor that throws is logged and skipped: a
// span never fails the work it records.
class TracerProvider {
public:
    TracerProvider(SpanAttributes resource, std::vector<std::shared_ptr<SpanProcessor>> processors,
                   SpanLimits limits = {});
    ~TracerProvider();

    TracerProvider(const TracerProvider&) = delete;
    TracerProvider& operator=(const TracerProvider&) = delete;

    std::shared_ptr<Tracer> getTracer(const std::string& name, const std::string& version = {});

    const SpanAttributes& resource() const;
    const std::vector<std::shared_ptr<SpanProcessor>>& processors() const;

    void forceFlush();
    // Flushes, then stops the processors; spans ending later go nowhere.
    void shutdown();
    // Every processor has sent what it was given (or has given up on it).
    bool isIdle() const;

    // The process-wide provider (none until one is set).
    static void setGlobal(std::shared_ptr<TracerProvider> provider);
    static std::shared_ptr<TracerProvider> global();

private:
    SpanAttributes resource_;
    std::shared_ptr<SpanSink> sink_;
};

// Random ids that are never all zero.
TraceId newTraceId();
SpanId newSpanId();

// Lower-case hex, as trace viewers show ids.
std::string toHex(const std::uint8_t* bytes, std::size_t size);
template <std::size_t N>
std::string toHex(const std::array<std::uint8_t, N>& id)
{
    return toHex(id.data(), N);
}

} // namespace tandrel
