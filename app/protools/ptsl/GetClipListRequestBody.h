#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PaginationRequest.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of GetClipList. Sent with nothing set, so the whole list comes back.
struct GetClipListRequestBody {
    std::optional<PaginationRequest> pagination_request;

    bool operator==(const GetClipListRequestBody&) const = default;

    static constexpr auto jsonFields()
    {
        using M = GetClipListRequestBody;
        return std::tuple{field("pagination_request", &M::pagination_request, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
