#pragma once

#include "CommandHandlerTable.h"
#include "HostError.h"
#include "SessionModel.h"
#include "SimJson.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reading PTSL request bodies in the simulator's handlers: a member of the wrong type or a
// missing required one raises SessionError PT_InvalidParameter, which guarded() turns into the
// host's error answer.
namespace tandrel::dawsim::request {

inline constexpr const char* invalid = "PT_InvalidParameter";

inline Json bodyObject(const CommandRequest& request)
{
    auto body = request.json();
    if (!body || !body->is_object())
        throw SessionError(invalid, "The request body is not a JSON object");
    return std::move(*body);
}

// Null counts as absent.
inline const Json* member(const Json& body, const char* key)
{
    const auto it = body.find(key);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

inline std::optional<std::string> optionalText(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw SessionError(invalid, std::string(key) + " must be a text");
    return value->get<std::string>();
}

inline std::string text(const Json& body, const char* key)
{
    auto value = optionalText(body, key);
    if (!value)
        throw SessionError(invalid, std::string(key) + " is required");
    return std::move(*value);
}

inline bool boolean(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value || !value->is_boolean())
        throw SessionError(invalid, std::string(key) + " must be a boolean");
    return value->get<bool>();
}

inline std::optional<bool> optionalBoolean(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw SessionError(invalid, std::string(key) + " must be a boolean");
    return value->get<bool>();
}

// A whole number that fits 64 signed bits; a fraction, 1e300 or a larger unsigned number is
// refused rather than rounded or wrapped.
inline std::optional<std::int64_t> optionalInteger(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        throw SessionError(invalid, std::string(key) + " must be an integer");
    if (value->is_number_unsigned()
        && value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw SessionError(invalid, std::string(key) + " is too large");
    return value->get<std::int64_t>();
}

inline const Json& object(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value || !value->is_object())
        throw SessionError(invalid, std::string(key) + " must be an object");
    return *value;
}

// A list of texts; an absent list is empty.
inline std::vector<std::string> textList(const Json& body, const char* key)
{
    const Json* value = member(body, key);
    if (!value)
        return {};
    if (!value->is_array())
        throw SessionError(invalid, std::string(key) + " must be a list");
    std::vector<std::string> texts;
    for (const auto& item : *value) {
        if (!item.is_string())
            throw SessionError(invalid, std::string(key) + " must hold texts only");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

inline SimAnswer completed(const Json& body = Json::object())
{
    SimAnswer answer;
    answer.body = dumpJson(body);
    return answer;
}

// Answers a SessionError with the host's error JSON.
template <class Handler>
CommandHandler guarded(Handler handler)
{
    return [handler](const CommandRequest& request, HostState& state) -> SimAnswer {
        try {
            return handler(request, state);
        } catch (const SessionError& e) {
            return hostError(e.type(), e.what());
        }
    };
}

} // namespace tandrel::dawsim::request
