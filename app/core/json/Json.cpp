/*
 * Checks JSON text from outside against size and depth bounds, parses it, and names value types
 * for error messages. parse and tryParse first compare the text's size with maxBytes and then let
 * readDocument stop at maxDepth as it reads. parse raises a FormatError whose text starts with
 * "The JSON text", while tryParse returns nothing instead. checkBounds uses the same size check
 * and a bracket-counting depth scan for text that is parsed elsewhere.
 */
#include "Json.h"

#include "core/errors/AppError.h"
#include "core/json/JsonDocumentReader.h"

namespace tandrel::json {

std::string dumpSafe(const Json& value, int indent)
{
    // ensure_ascii is off, so non-ASCII text is written as UTF-8, and bytes that are not valid
    // UTF-8 are replaced rather than raising.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Whether arrays and objects nest past `maxDepth`.
bool nestsDeeper(std::string_view text, int maxDepth)
{
    // Counts brackets without checking the grammar; for example, with maxDepth 2 the text "[[["
    // returns true at the third '['.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Inside a string, a backslash makes the next character literal, so "\"[" neither ends the
        // string nor counts as a bracket.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            // Extra closers can push depth below zero, which only makes later nesting look
            // shallower.
            --depth;
        }
    }
    return false;
}

void checkSize(std::string_view text, const JsonBounds& bounds, const std::string& what)
{
    if (text.size() > bounds.maxBytes)
        throw FormatError(what + " is larger than " + std::to_string(bounds.maxBytes) + " bytes");
}

[[noreturn]] void throwTooDeep(const JsonBounds& bounds, const std::string& what)
{
    throw FormatError(what + " nests deeper than " + std::to_string(bounds.maxDepth) + " levels");
}

} // namespace

void checkBounds(std::string_view text, const JsonBounds& bounds, const std::string& what)
{
    checkSize(text, bounds, what);
    if (nestsDeeper(text, bounds.maxDepth))
        throwTooDeep(bounds, what);
}

Json parse(std::string_view text, const JsonBounds& bounds)
{
    const std::string what = "The JSON text";
    // The size is checked first, so an oversized text is never walked or read.
    checkSize(text, bounds, what);
    // The reader stops at the depth bound itself; the text is walked for brackets only when it
    // does not read, so that a deep text that is also broken is still named too deep.
    DocumentRead read = readDocument(text, bounds.maxDepth);
    if (read.failure == DocumentRead::Failure::none)
        return std::move(read.value);
    if (read.failure == DocumentRead::Failure::tooDeep || nestsDeeper(text, bounds.maxDepth))
        throwTooDeep(bounds, what);
    // read.problem carries the parser's own message for the failure.
    throw FormatError("Invalid JSON: " + read.problem);
}

std::optional<Json> tryParse(std::string_view text, const JsonBounds& bounds)
{
    // Same bounds as parse, but an oversized or unreadable text gives nothing instead of an error.
    if (text.size() > bounds.maxBytes)
        return std::nullopt;
    // The reader refuses a text past the depth bound as it goes.
    DocumentRead read = readDocument(text, bounds.maxDepth);
    if (read.failure != DocumentRead::Failure::none)
        return std::nullopt;
    return std::move(read.value);
}

const char* typeName(const Json& value)
{
    // Signed and unsigned integers both show as "integer", so the messages do not depend on how
    // the parser stored a number.
    switch (value.type()) {
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    case Json::value_t::null: return "null";
    // Covers the remaining kinds, such as binary.
    default: return "value";
    }
}

} // namespace tandrel::json
