/*
 * Carries the page size and start offset for list requests. create sets both, defaulting to zero,
 * so PaginationRequest::create() is the ask-for-all page. A default-constructed request leaves
 * both unset and writes neither key.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <cstdint>

namespace tandrel::ptsl {

// Paging of list answers; limit and offset 0 ask for everything. Both are always written.
struct PaginationRequest {
    std::optional<std::int32_t> limit;
    std::optional<std::int32_t> offset;

    bool operator==(const PaginationRequest&) const = default;

    static PaginationRequest create(std::int32_t limitValue = 0, std::int32_t offsetValue = 0)
    {
        PaginationRequest request;
        request.limit = limitValue;
        request.offset = offsetValue;
        return request;
    }

    static constexpr auto jsonFields()
    {
        using M = PaginationRequest;
        return std::tuple{
            field("limit", &M::limit, FieldRule::OmitIfAbsent),   // 1
            field("offset", &M::offset, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
