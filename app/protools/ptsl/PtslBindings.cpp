/*
 * Resolves the native bridge's functions from an already opened library handle on first use and
 * caches each pointer. A symbol missing from the library therefore fails only when its function is
 * first needed.
 */
#include "PtslBindings.h"

#include "core/errors/AppError.h"

#include <dlfcn.h>

#include <string>

namespace tandrel::ptsl {

PtslBindings::PtslBindings(void* library)
    : m_library(library)
{
}

void* PtslBindings::lookup(const char* name)
{
    // Clears any earlier error first, so the dlerror read after a failed dlsym reports this lookup
    // and not a stale one.
    dlerror();
    void* symbol = dlsym(m_library, name);
    if (!symbol) {
        const char* reason = dlerror();
        throw StateError(std::string("Failed to look up symbol ") + name + " in ptsl"
                         + (reason ? std::string(": ") + reason : std::string()));
    }
    return symbol;
}

std::uint32_t PtslBindings::initPtsl()
{
    if (!m_initPtsl)
        m_initPtsl = reinterpret_cast<InitPtslFn>(lookup("init_ptsl"));
    // Returns the library's raw code. PTSLImpl::init maps it with PTSL_RCExtension::fromValue,
    // which raises on an unknown number.
    return m_initPtsl();
}

PTSL_Response* PtslBindings::sendRequest(std::int32_t commandId, const char* requestBody)
{
    if (!m_sendRequest)
        m_sendRequest = reinterpret_cast<SendRequestFn>(lookup("send_request"));
    // The record must be given back, so a library without free_response fails before sending.
    if (!m_freeResponse)
        m_freeResponse = reinterpret_cast<FreeResponseFn>(lookup("free_response"));
    return m_sendRequest(commandId, requestBody);
}

void PtslBindings::freeResponse(PTSL_Response* response)
{
    if (!m_freeResponse)
        m_freeResponse = reinterpret_cast<FreeResponseFn>(lookup("free_response"));
    m_freeResponse(response);
}

char* PtslBindings::getSessionId()
{
    if (!m_getSessionId)
        m_getSessionId = reinterpret_cast<GetSessionIdFn>(lookup("get_session_id"));
    return m_getSessionId();
}

} // namespace tandrel::ptsl
