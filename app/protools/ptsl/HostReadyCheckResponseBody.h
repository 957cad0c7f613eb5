#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// The response message of HostReadyCheck, which also serves as its request body.
struct HostReadyCheckResponseBody {
    std::optional<bool> is_host_ready;

    bool operator==(const HostReadyCheckResponseBody&) const = default;

    static HostReadyCheckResponseBody create()
    {
        HostReadyCheckResponseBody body;
        body.is_host_ready = false;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = HostReadyCheckResponseBody;
        return std::tuple{field("is_host_ready", &M::is_host_ready, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
