#pragma once

#include "core/json/Json.h"
#include "core/telemetry/SpanData.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tandrel {

// One command execution read back from its span.
struct ParsedCommandSpan {
    std::string commandName;
    Json arguments = Json::object(); // always an object
    Json result = Json::object();    // always an object
    bool isError = false;
    bool isComplete = false;
    std::string spanId;

    // Nothing for a span that is not a command execution or does not read as one; never raises.
    static std::optional<ParsedCommandSpan> fromSpan(const FinishedSpan& span) noexcept;

    bool operator==(const ParsedCommandSpan&) const = default;
    std::string toString() const;
};

class AgentTestSpanValidationRepository {
public:
    virtual ~AgentTestSpanValidationRepository() = default;
};

// Parses every finished command span (and keeps nothing, for now).
class AgentTestSpanValidationRepositoryImpl : public AgentTestSpanValidationRepository, public SpanProcessor {
public:
    void onEnd(const FinishedSpan& span) override;
};

// Maps read back as the other text forms show them: {key: value}, [a, b], texts unquoted.
std::string jsonValueText(const Json& value);

} // namespace tandrel
