/*
 * Turns finished spans into one-line JSON text and provides two exporters: one writes those lines
 * to a stream, the other keeps the spans in memory under a lock. spanJsonLine builds the object
 * field by field, with helpers that map attribute values, span kinds and status codes to JSON
 * values or names. Both exporters finish synchronously, calling done with success before
 * exportSpans returns.
 */
#include "Exporters.h"

#include "core/json/Json.h"
#include "core/telemetry/Tracer.h"

#include <iostream>

namespace tandrel {

namespace {

// Null (monostate) becomes JSON null; every other alternative converts directly, so a string list
// becomes a JSON array of strings.
Json valueJson(const SpanAttributeValue& value)
{
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return Json(v);
        },
        value);
}

// Pairs become object members in order; a key that repeats keeps only its last value, since
// assignment overwrites it.
Json attributesJson(const SpanAttributes& attributes)
{
    Json out = Json::object();
    for (const auto& [key, value] : attributes)
        out[key] = valueJson(value);
    return out;
}

// Unspecified and any number outside the listed kinds both print as unspecified.
const char* kindName(SpanKind kind)
{
    switch (kind) {
    case SpanKind::internal: return "internal";
    case SpanKind::server: return "server";
    case SpanKind::client: return "client";
    case SpanKind::producer: return "producer";
    case SpanKind::consumer: return "consumer";
    default: return "unspecified";
    }
}

const char* statusName(SpanStatusCode code)
{
    switch (code) {
    case SpanStatusCode::ok: return "ok";
    case SpanStatusCode::error: return "error";
    default: return "unset";
    }
}

} // namespace

std::string spanJsonLine(const FinishedSpan& span)
{
    Json out = Json::object();
    out["name"] = span.name;
    out["traceId"] = toHex(span.traceId);
    out["spanId"] = toHex(span.spanId);
    // A root span gets an explicit null rather than a missing key, so every line carries the same
    // fields.
    out["parentSpanId"] = span.parentSpanId ? Json(toHex(*span.parentSpanId)) : Json(nullptr);
    out["kind"] = kindName(span.kind);
    out["startTimeUnixNano"] = span.startUnixNano;
    out["endTimeUnixNano"] = span.endUnixNano;
    out["attributes"] = attributesJson(span.attributes);
    Json events = Json::array();
    for (const auto& event : span.events)
        events.push_back(Json{{"name", event.name}, {"timeUnixNano", event.timeUnixNano},
                              {"attributes", attributesJson(event.attributes)}});
    out["events"] = std::move(events);
    out["status"] = Json{{"code", statusName(span.status)}, {"message", span.statusMessage}};
    // Spans without an origin leave out scope and resource entirely.
    if (span.origin) {
        out["scope"] = span.origin->scopeName;
        out["resource"] = attributesJson(span.origin->resource);
    }
    // Texts from outside may hold broken UTF-8; the console gets a replacement, not an exception.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ConsoleSpanExporter::ConsoleSpanExporter() : out_(&std::cout) {}

ConsoleSpanExporter::ConsoleSpanExporter(std::ostream& out) : out_(&out) {}

void ConsoleSpanExporter::exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done)
{
    for (const auto& span : spans)
        *out_ << spanJsonLine(span) << '\n';
    // Flushed once per batch, not per line.
    out_->flush();
    done(ExportResult::success);
}

void InMemorySpanExporter::exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done)
{
    {
        std::lock_guard lock(mutex_);
        // The size is recorded per call, so batchSizes() has one entry for each exportSpans call,
        // including empty ones.
        batches_.push_back(spans.size());
        for (auto& span : spans)
            spans_.push_back(std::move(span));
    }
    // done runs after the lock is released, so a callback that reads spans() does not block on the
    // non-recursive mutex.
    done(ExportResult::success);
}

std::vector<FinishedSpan> InMemorySpanExporter::spans() const
{
    std::lock_guard lock(mutex_);
    return spans_;
}

std::vector<std::size_t> InMemorySpanExporter::batchSizes() const
{
    std::lock_guard lock(mutex_);
    return batches_;
}

void InMemorySpanExporter::clear()
{
    std::lock_guard lock(mutex_);
    spans_.clear();
    batches_.clear();
}

} // namespace tandrel
