/*
 * Out-of-line helpers for the JSON codecs: the throw functions build FormatError messages that
 * name the member, and find looks up a single member.
 */
#include "JsonCodec.h"

namespace tandrel::json {

void throwTypeMismatch(std::string_view where, std::string_view expected, const Json& got)
{
    std::string shown = dumpSafe(got);
    // A long value is cut to its first 40 bytes, followed by an ellipsis.
    if (shown.size() > 40)
        shown = shown.substr(0, 40) + "…";
    throw FormatError("Expected " + std::string(expected) + " for \"" + std::string(where) + "\", got "
                      + typeName(got) + " " + shown);
}

void throwMissing(std::string_view key)
{
    throw FormatError("Missing required member \"" + std::string(key) + "\"");
}

void throwNotObject(std::string_view where, const Json& got)
{
    throw FormatError("Expected an object for \"" + std::string(where) + "\", got " + typeName(got));
}

const Json* find(const Json& object, std::string_view key)
{
    // The caller must pass an object; a missing key gives nullptr.
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace tandrel::json
