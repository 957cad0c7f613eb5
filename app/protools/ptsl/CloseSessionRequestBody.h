/*
 * Request body of CloseSession, carrying one flag that tells whether to save before closing.
 * create always sets it, so the key is written for both true and false.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of CloseSession.
struct CloseSessionRequestBody {
    // Stays empty on a default-constructed body, in which case no key is sent at all.
    std::optional<bool> save_on_close;

    bool operator==(const CloseSessionRequestBody&) const = default;

    static CloseSessionRequestBody create(bool saveOnClose)
    {
        CloseSessionRequestBody body;
        body.save_on_close = saveOnClose;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = CloseSessionRequestBody;
        return std::tuple{field("save_on_close", &M::save_on_close, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
