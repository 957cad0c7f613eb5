/*
 * Reads a finished telemetry span back as a command execution. It copies the non-null attributes,
 * requires the operation name "execute_command" and a text command type, and parses arguments and
 * result into JSON objects. A "guardrail" observation type marks the command as an error, and the
 * 8-byte span id becomes hex text. Any failure during reading yields no result instead of an
 * exception. The validation repository runs this parse on every ended span.
 */
#include "ParsedCommandSpan.h"

#include "core/errors/AppError.h"

#include <cstdio>
#include <map>

namespace tandrel {

namespace {

using Attributes = std::map<std::string, SpanAttributeValue>;

// Null values are left out; a failure keeps what was copied before it.
Attributes extractAttributes(const FinishedSpan& span)
{
    // If copying throws, the catch keeps whatever attributes were already copied instead of
    // failing the whole read.
    Attributes out;
    try {
        for (const auto& [key, value] : span.attributes)
            if (!std::holds_alternative<std::monostate>(value))
                out.emplace(key, value);
    } catch (...) {
    }
    return out;
}

// An absent key gives nullopt. A present key that is not text throws FormatError, which fromSpan
// turns into no result.
std::optional<std::string> optionalText(const Attributes& attributes, const std::string& key)
{
    const auto found = attributes.find(key);
    if (found == attributes.end())
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&found->second))
        return *text;
    throw FormatError("Span attribute " + key + " is not a text");
}

// The result is always an object. "{\"a\":1}" stays as it is, "42" becomes {"value":42}, and
// unparseable text such as "oops" becomes {"value":"oops"}.
Json parseJson(const std::string& text)
{
    auto parsed = json::tryParse(text);
    if (!parsed)
        return Json{{"value", text}};
    if (parsed->is_object())
        return *parsed;
    return Json{{"value", *parsed}};
}

// Eight bytes give 16 lowercase hex characters; a byte of 10 becomes "0a".
std::string hex(const std::array<std::uint8_t, 8>& bytes)
{
    std::string out;
    for (auto byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

} // namespace

std::optional<ParsedCommandSpan> ParsedCommandSpan::fromSpan(const FinishedSpan& span) noexcept
{
    try {
        const auto attributes = extractAttributes(span);
        const auto operation = attributes.find("gen_ai.operation.name");
        // The value must be exactly the text "execute_command"; a value of another type compares
        // unequal and rejects the span.
        if (operation == attributes.end() || operation->second != SpanAttributeValue(std::string("execute_command")))
            return std::nullopt;
        const auto commandType = optionalText(attributes, "command.type");
        if (!commandType)
            return std::nullopt;
        const auto arguments = optionalText(attributes, "command.arguments");
        const auto result = optionalText(attributes, "result");
        const auto observation = optionalText(attributes, "langfuse.observation.type");
        ParsedCommandSpan out;
        out.commandName = *commandType;
        // Missing arguments are parsed as "{}", which gives an empty object.
        out.arguments = parseJson(arguments.value_or("{}"));
        // Null attributes were dropped earlier, so a null result counts as incomplete.
        out.isComplete = attributes.contains("result");
        out.result = result ? parseJson(*result) : Json::object();
        // An absent observation type compares unequal to "guardrail", so isError is false.
        out.isError = observation == "guardrail";
        out.spanId = hex(span.spanId);
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

// Strings are printed unquoted, objects and arrays are printed recursively, and other values go
// through dumpSafe. For example, {"a":"x","b":[1,2]} prints as "{a: x, b: [1, 2]}".
std::string jsonValueText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += (first ? "" : ", ") + key + ": " + jsonValueText(member);
            first = false;
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + jsonValueText(value[i]);
        return out + "]";
    }
    return json::dumpSafe(value);
}

std::string ParsedCommandSpan::toString() const
{
    return "ParsedCommandSpan(commandName: " + commandName + ", arguments: " + jsonValueText(arguments)
           + ", result: " + jsonValueText(result) + ", isError: " + (isError ? "true" : "false")
           + ", isComplete: " + (isComplete ? "true" : "false") + ", spanId: " + spanId + ")";
}

// The parsed result is thrown away; only the parse itself runs.
void AgentTestSpanValidationRepositoryImpl::onEnd(const FinishedSpan& span)
{
    (void)ParsedCommandSpan::fromSpan(span);
}

} // namespace tandrel
