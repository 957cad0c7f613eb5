#include "ptsl_api.h"

#include "ptslc/ClientConfig.h"
#include "ptslc/CppPTSLClient.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

// The application declares the same record on its side, so the layout is part of the interface.
static_assert(sizeof(PTSL_Response) == 40);
static_assert(offsetof(PTSL_Response, task_id) == 0);
static_assert(offsetof(PTSL_Response, command_id) == 8);
static_assert(offsetof(PTSL_Response, status) == 12);
static_assert(offsetof(PTSL_Response, progress) == 16);
static_assert(offsetof(PTSL_Response, response_body_json) == 24);
static_assert(offsetof(PTSL_Response, response_error_json) == 32);
static_assert(sizeof(PTSL_RC) == 4);

namespace {

using PTSLC_CPP::CppPTSLClient;

constexpr const char* kHostAddress = "127.0.0.1:31416";
constexpr std::int32_t kNoResponseReceived = -1;

// The process-wide context: the client, replaced by every initialisation.
struct api_cx {
    std::shared_ptr<CppPTSLClient> client;
    std::shared_mutex lock;
};

api_cx g_context;

// Readers take a copy of the handle under the shared lock, so a concurrent initialisation can
// replace the client without pulling it away from a call under way.
std::shared_ptr<CppPTSLClient> currentClient()
{
    std::shared_lock guard(g_context.lock);
    return g_context.client;
}

char* copyText(std::string_view text) noexcept
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Null only when the C heap is exhausted.
PTSL_Response* makeRecord(std::string_view taskId, std::int32_t commandId, std::int32_t status,
                          std::int32_t progress, std::string_view body,
                          std::string_view error) noexcept
{
    auto* record = static_cast<PTSL_Response*>(std::malloc(sizeof(PTSL_Response)));
    if (!record)
        return nullptr;
    record->task_id = copyText(taskId);
    record->command_id = commandId;
    record->status = status;
    record->progress = progress;
    record->response_body_json = copyText(body);
    record->response_error_json = copyText(error);
    if (!record->task_id || !record->response_body_json || !record->response_error_json) {
        free_response(record);
        return nullptr;
    }
    return record;
}

// A request that got no answer: NoResponseReceived, with the cause as the error JSON.
PTSL_Response* failureRecord(std::int32_t commandId, const std::string& message) noexcept
{
    std::string error;
    try {
        error = nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                        nlohmann::json::error_handler_t::replace);
    } catch (...) {
        error = R"({"error":"PTSL request failed."})";
    }
    return makeRecord({}, commandId, kNoResponseReceived, 0, {}, error);
}

} // namespace

extern "C" {

int32_t init_daw_client(void)
{
    try {
        PTSLC_CPP::ClientConfig config{};
        config.address = kHostAddress;
        auto fresh = std::make_shared<CppPTSLClient>(config);
        std::shared_ptr<CppPTSLClient> previous;
        {
            std::unique_lock guard(g_context.lock);
            previous = std::exchange(g_context.client, std::move(fresh));
        }
        // The previous client goes here, outside the lock, unless a call under way still holds it.
        return 0;
    } catch (...) {
        return PTSL_RC_GENERIC_ERROR;
    }
}

PTSL_RC init_ptsl(void)
{
    return init_daw_client() == 0 ? PTSL_RC_SUCCESS : PTSL_RC_GENERIC_ERROR;
}

PTSL_RC init_context(void)
{
    return init_ptsl();
}

PTSL_Response* send_request(uint32_t command_id, const char* request_body_json)
{
    const auto commandId = static_cast<std::int32_t>(command_id);
    try {
        const std::shared_ptr<CppPTSLClient> client = currentClient();
        if (!client)
            return failureRecord(commandId, "PTSL is not initialized.");

        // The body's one copy: into the request, which then moves on to the wire. Bodies run to
        // many megabytes, and every copy would come before the client's deadline starts.
        PTSLC_CPP::CppPTSLRequest request(static_cast<PTSLC_CPP::CommandId>(commandId),
                                          std::string(request_body_json ? request_body_json : ""));
        std::future<PTSLC_CPP::CppPTSLResponse> pending =
            client->SendRequest(std::move(request), {});
        const PTSLC_CPP::CppPTSLResponse response = pending.get();
        return makeRecord(response.GetTaskId(), static_cast<std::int32_t>(response.GetCommandId()),
                          static_cast<std::int32_t>(response.GetStatus()), response.GetProgress(),
                          response.GetResponseBodyJson(), response.GetResponseErrorJson());
    } catch (const std::exception& e) {
        return failureRecord(commandId, std::string("PTSL request failed: ") + e.what());
    } catch (...) {
        return failureRecord(commandId, "PTSL request failed.");
    }
}

void free_response(PTSL_Response* response)
{
    if (!response)
        return;
    std::free(response->task_id);
    response->task_id = nullptr;
    std::free(response->response_body_json);
    response->response_body_json = nullptr;
    std::free(response->response_error_json);
    std::free(response);
}

char* get_session_id(void)
{
    try {
        const std::shared_ptr<CppPTSLClient> client = currentClient();
        return copyText(client ? client->GetSessionId() : std::string());
    } catch (...) {
        return copyText({});
    }
}

PTSL_RC set_session_id(const char* session_id)
{
    try {
        const std::shared_ptr<CppPTSLClient> client = currentClient();
        if (!client)
            return PTSL_RC_CLIENT_NOT_INITIALIZED;
        client->SetSessionId(std::string(session_id ? session_id : ""));
        return PTSL_RC_SUCCESS;
    } catch (...) {
        return PTSL_RC_GENERIC_ERROR;
    }
}

PTSL_RC launch_daw(void)
{
    try {
        const std::shared_ptr<CppPTSLClient> client = currentClient();
        if (!client)
            return PTSL_RC_CLIENT_NOT_INITIALIZED;
        return client->LaunchProTools() ? PTSL_RC_SUCCESS : PTSL_RC_SDK_ERROR;
    } catch (...) {
        return PTSL_RC_SDK_ERROR;
    }
}

} // extern "C"
