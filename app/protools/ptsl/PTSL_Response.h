#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel::ptsl {

// The record the native library hands back for every request. Both sides declare it on their
// own, so the layout itself is the contract: these asserts keep ours from drifting.
struct PTSL_Response {
    char* task_id;
    std::int32_t command_id;
    std::int32_t status;
    std::int32_t progress;
    char* response_body_json;
    char* response_error_json;
};

static_assert(sizeof(void*) == 8, "the bridge record is laid out for 64-bit pointers");
static_assert(sizeof(PTSL_Response) == 40);
static_assert(offsetof(PTSL_Response, task_id) == 0);
static_assert(offsetof(PTSL_Response, command_id) == 8);
static_assert(offsetof(PTSL_Response, status) == 12);
static_assert(offsetof(PTSL_Response, progress) == 16);
static_assert(offsetof(PTSL_Response, response_body_json) == 24);
static_assert(offsetof(PTSL_Response, response_error_json) == 32);

} // namespace tandrel::ptsl
