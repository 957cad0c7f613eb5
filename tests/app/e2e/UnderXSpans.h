#pragma once

// The running program's traces: a configuration that sends them to a collector, and reading the
// spans the collector got.

#include "core/telemetry/SpanData.h"
#include "otlpreceiver/OtlpReceiver.h"

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tandrel::test::underx {

// The staging configuration with the collector as the trace export address.
inline QByteArray configTracingTo(const otlpreceiver::OtlpReceiver& collector)
{
    return QByteArray(R"({"environment": "staging", "otelExportUrl": ")") + QByteArray::fromStdString(collector.tracesUrl())
           + R"(", "otelAuthString": "dGVzdDp0ZXN0"})";
}

inline const FinishedSpan* spanNamed(const std::vector<FinishedSpan>& spans, const std::string& name)
{
    const auto found = std::find_if(spans.begin(), spans.end(), [&](const auto& span) { return span.name == name; });
    return found == spans.end() ? nullptr : &*found;
}

// The span the id names, when it arrived.
inline const FinishedSpan* spanWithId(const std::vector<FinishedSpan>& spans, const std::optional<SpanId>& id)
{
    const auto found = std::find_if(spans.begin(), spans.end(), [&](const auto& span) { return id && span.spanId == *id; });
    return found == spans.end() ? nullptr : &*found;
}

// A text attribute's value; nothing when the span lacks it or it holds no text.
inline std::optional<std::string> textAttribute(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key && std::holds_alternative<std::string>(value))
            return std::get<std::string>(value);
    return std::nullopt;
}

inline bool hasAttribute(const FinishedSpan& span, const std::string& key)
{
    return std::any_of(span.attributes.begin(), span.attributes.end(), [&](const auto& attribute) { return attribute.first == key; });
}

inline std::string spanNames(const std::vector<FinishedSpan>& spans)
{
    std::string names;
    for (const auto& span : spans)
        names += span.name + "\n";
    return names;
}

} // namespace tandrel::test::underx
