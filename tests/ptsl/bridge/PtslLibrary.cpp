/*
 * Loads the ptsl bridge library at run time from the binaries directory and binds each exported
 * function into a PtslLibrary by name. It also gives tests helpers that copy what the library
 * returns into owned strings before handing the memory back. get() keeps one static instance, so
 * the library is opened once per process, and a failed open or a missing symbol throws from that
 * first get(). send and sessionId both go through get(). send releases each response with the
 * library's freeResponse, while sessionId releases its text with std::free.
 */
#include "PtslLibrary.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace tandrel::test {

namespace {

// Looks up name in the open handle and casts the raw symbol to the member's own function-pointer
// type. A null lookup throws with the symbol's name, so a PtslLibrary returned by open() never
// holds a null function.
template <class F>
void bind(void* handle, F& target, const char* name)
{
    target = reinterpret_cast<F>(dlsym(handle, name));
    if (!target)
        throw std::runtime_error(std::string("ptsl has no ") + name);
}

PtslLibrary open()
{
    const std::string path = binDir() + "/ptsl.framework/ptsl";
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than on
    // some later call. RTLD_LOCAL keeps its symbols out of the global namespace, and dlerror
    // supplies the reason for the exception text.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("cannot open " + path + ": " + dlerror());
    PtslLibrary library;
    bind(handle, library.initPtsl, "init_ptsl");
    bind(handle, library.sendRequest, "send_request");
    bind(handle, library.freeResponse, "free_response");
    bind(handle, library.getSessionId, "get_session_id");
    bind(handle, library.setSessionId, "set_session_id");
    bind(handle, library.launchDaw, "launch_daw");
    bind(handle, library.initContext, "init_context");
    bind(handle, library.initDawClient, "init_daw_client");
    return library;
}

} // namespace

PtslLibrary& PtslLibrary::get()
{
    // This function-local static is initialised once and thread-safely; if open() throws, the
    // static is not initialised and the next get() tries again.
    static PtslLibrary library = open();
    return library;
}

Record send(std::uint32_t commandId, const char* body)
{
    auto& ptsl = PtslLibrary::get();
    PTSL_Response* response = ptsl.sendRequest(commandId, body);
    Record record;
    // EXPECT_NE fails the test but lets it go on, so a null response yields a default Record: zero
    // numbers and empty strings.
    EXPECT_NE(response, nullptr);
    if (!response)
        return record;
    EXPECT_NE(response->task_id, nullptr);
    EXPECT_NE(response->response_body_json, nullptr);
    EXPECT_NE(response->response_error_json, nullptr);
    // Each text is copied only when it is not null, because building a std::string from a null
    // char pointer is undefined.
    if (response->task_id)
        record.taskId = response->task_id;
    record.commandId = response->command_id;
    record.status = response->status;
    record.progress = response->progress;
    if (response->response_body_json)
        record.body = response->response_body_json;
    if (response->response_error_json)
        record.error = response->response_error_json;
    // The response goes back to the library only after every field has been copied out of it.
    ptsl.freeResponse(response);
    return record;
}

std::string sessionId()
{
    char* text = PtslLibrary::get().getSessionId();
    EXPECT_NE(text, nullptr);
    if (!text)
        return {};
    std::string copy = text;
    // The caller owns the returned text, so it is freed with std::free once it has been copied.
    std::free(text);
    return copy;
}

} // namespace tandrel::test
