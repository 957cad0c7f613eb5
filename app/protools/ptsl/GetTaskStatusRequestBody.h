/*
 * Names the one task whose status is asked for. create always sets task_id, so only a
 * default-constructed body goes out without one.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of GetTaskStatus: which task to report on.
struct GetTaskStatusRequestBody {
    std::optional<std::string> task_id;

    bool operator==(const GetTaskStatusRequestBody&) const = default;

    static GetTaskStatusRequestBody create(std::string taskId)
    {
        GetTaskStatusRequestBody body;
        // An empty string still counts as set and is written.
        body.task_id = std::move(taskId);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = GetTaskStatusRequestBody;
        return std::tuple{field("task_id", &M::task_id, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
