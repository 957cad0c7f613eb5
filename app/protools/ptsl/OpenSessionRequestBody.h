#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of OpenSession. The behaviour options are left to Pro Tools.
struct OpenSessionRequestBody {
    std::optional<std::string> session_path;

    bool operator==(const OpenSessionRequestBody&) const = default;

    static OpenSessionRequestBody create(std::string sessionPath)
    {
        OpenSessionRequestBody body;
        body.session_path = std::move(sessionPath);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = OpenSessionRequestBody;
        return std::tuple{field("session_path", &M::session_path, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
