#pragma once

#include "ptsl/ptsl_api.h"

#include <cstdint>
#include <string>

namespace tandrel::test {

// The bridge library as the application sees it: opened at run time from
// bin/ptsl.framework/ptsl, functions bound by name. Opened once per process.
struct PtslLibrary {
    decltype(&::init_ptsl) initPtsl = nullptr;
    decltype(&::send_request) sendRequest = nullptr;
    decltype(&::free_response) freeResponse = nullptr;
    decltype(&::get_session_id) getSessionId = nullptr;
    decltype(&::set_session_id) setSessionId = nullptr;
    decltype(&::launch_daw) launchDaw = nullptr;
    decltype(&::init_context) initContext = nullptr;
    decltype(&::init_daw_client) initDawClient = nullptr;

    static PtslLibrary& get();
};

// A response record copied out and given back to the library.
struct Record {
    std::string taskId;
    std::int32_t commandId = 0;
    std::int32_t status = 0;
    std::int32_t progress = 0;
    std::string body;
    std::string error;
};

// Sends one request; fails the calling test when the record or one of its texts is null.
Record send(std::uint32_t commandId, const char* body);

// get_session_id's text, freed as the caller must.
std::string sessionId();

} // namespace tandrel::test
