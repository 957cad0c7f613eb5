#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tandrel::dawsim {

using Json = nlohmann::ordered_json;

// The body as JSON, or nothing when it is empty or not JSON.
inline std::optional<Json> parseJson(const std::string& text)
{
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

inline std::string dumpJson(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tandrel::dawsim
