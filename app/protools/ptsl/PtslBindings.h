#pragma once

#include "protools/ptsl/PTSL_Response.h"

#include <cstdint>

namespace tandrel::ptsl {

// The four functions of the native bridge that the application calls. Each symbol is looked up
// by its C name on its first call and kept; a missing symbol raises then (StateError).
class PtslBindings {
public:
    // `library` is a handle from dlopen; it is never closed.
    explicit PtslBindings(void* library);

    std::uint32_t initPtsl();
    PTSL_Response* sendRequest(std::int32_t commandId, const char* requestBody);
    void freeResponse(PTSL_Response* response);
    char* getSessionId();

private:
    using InitPtslFn = std::uint32_t (*)();
    // The library only reads the body (its header declares it const).
    using SendRequestFn = PTSL_Response* (*)(std::int32_t, const char*);
    using FreeResponseFn = void (*)(PTSL_Response*);
    using GetSessionIdFn = char* (*)();

    void* lookup(const char* name);

    void* m_library;
    InitPtslFn m_initPtsl = nullptr;
    SendRequestFn m_sendRequest = nullptr;
    FreeResponseFn m_freeResponse = nullptr;
    GetSessionIdFn m_getSessionId = nullptr;
};

} // namespace tandrel::ptsl
