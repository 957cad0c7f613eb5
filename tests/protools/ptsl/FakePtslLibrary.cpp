// A bridge library whose answers the binding tests choose, for what the real one never does:
// result codes outside the table, missing functions, texts that are not UTF-8, null records.
// Behaviour comes from FAKE_PTSL_INIT_RESULT and FAKE_PTSL_RESPONSE.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

struct PTSL_Response {
    char* task_id;
    std::int32_t command_id;
    std::int32_t status;
    std::int32_t progress;
    char* response_body_json;
    char* response_error_json;
};

__attribute__((visibility("default"))) int fake_ptsl_freed_records = 0;
// Where the last request body was read from, so a test can tell whether the caller copied it.
__attribute__((visibility("default"))) const char* fake_ptsl_last_body = nullptr;

__attribute__((visibility("default"))) std::uint32_t init_ptsl()
{
    const char* value = std::getenv("FAKE_PTSL_INIT_RESULT");
    return value ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)) : 0;
}

#ifndef FAKE_PTSL_INIT_ONLY

__attribute__((visibility("default"))) PTSL_Response* send_request(std::int32_t commandId, char* body)
{
    fake_ptsl_last_body = body;
    const char* mode = std::getenv("FAKE_PTSL_RESPONSE");
    const std::string behaviour = mode ? mode : "";
    if (behaviour == "null")
        return nullptr;
    auto* record = static_cast<PTSL_Response*>(std::malloc(sizeof(PTSL_Response)));
    record->command_id = commandId;
    record->status = 3;
    record->progress = 100;
    if (behaviour == "null-texts") {
        record->task_id = nullptr;
        record->response_body_json = nullptr;
        record->response_error_json = nullptr;
    } else if (behaviour == "bad-utf8") {
        record->task_id = strdup("");
        record->response_body_json = strdup("{\"name\":\"\xC3\x28\"}");
        record->response_error_json = strdup("");
    } else {
        record->task_id = strdup("");
        record->response_body_json = strdup(body); // echo
        record->response_error_json = strdup("");
    }
    return record;
}

__attribute__((visibility("default"))) void free_response(PTSL_Response* record)
{
    if (!record)
        return;
    std::free(record->task_id);
    std::free(record->response_body_json);
    std::free(record->response_error_json);
    std::free(record);
    ++fake_ptsl_freed_records;
}

__attribute__((visibility("default"))) char* get_session_id()
{
    return strdup("fake-session");
}

#endif
}
