#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <string>

// How request bodies are written: a message's JSON form leaves out unset fields (empty optionals)
// and empty lists, keeps every set field even when it holds a default, and writes members in
// tag order (the order of the message's jsonFields).
namespace tandrel::ptsl {

// Drops every object member that holds an empty list, at any depth. In a message's JSON form
// lists only come from repeated fields, so this is exactly "an empty list is not written".
Json withoutEmptyLists(Json value);

// Two spaces per level, ": " between name and value, "{}" for an object without members.
std::string indentedJson(const Json& value);

// No white space at all.
std::string compactJson(const Json& value);

template <JsonRecord Message>
Json messageToJson(const Message& message)
{
    return withoutEmptyLists(recordToJson(message));
}

template <JsonRecord Message>
std::string toIndentedJson(const Message& message)
{
    return indentedJson(messageToJson(message));
}

template <JsonRecord Message>
std::string toCompactJson(const Message& message)
{
    return compactJson(messageToJson(message));
}

} // namespace tandrel::ptsl
