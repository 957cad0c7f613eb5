#include "PTSLImpl.h"

#include "core/errors/AppError.h"
#include "core/text/Utf8.h"
#include "protools/ptsl/PTSL_RC.h"
#include "protools/ptsl/ProgramFolder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace tandrel::ptsl {

namespace {

// Frees a C-heap block on every way out of a scope.
struct CHeapBlock {
    void* block;
    ~CHeapBlock() { std::free(block); }
};

std::string readText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

PTSLImpl& PTSLImpl::instance()
{
    static PTSLImpl shared;
    return shared;
}

PTSLImpl::PTSLImpl(std::optional<std::string> libraryPath)
    : m_libraryPath(std::move(libraryPath))
{
}

std::string PTSLImpl::defaultLibraryPath(const std::string& libraryName)
{
    if (const char* overridePath = std::getenv("TANDREL_PTSL_LIBRARY"); overridePath && *overridePath)
        return overridePath;
    const std::filesystem::path folder = programFolder();
    const auto relative = std::filesystem::path(libraryName + ".framework") / libraryName;
    const auto beside = folder / relative;
#if defined(__APPLE__)
    // Inside an app bundle the framework sits in Contents/Frameworks, next to Contents/MacOS.
    const auto bundled = folder.parent_path() / "Frameworks" / relative;
    std::error_code error;
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(bundled, error))
        return bundled.string();
#endif
    return beside.string();
}

bool PTSLImpl::init()
{
    if (m_initialized)
        return true;
    try {
        const auto path = m_libraryPath ? *m_libraryPath : defaultLibraryPath(m_libraryName);
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw StateError("Failed to open " + path);
        m_library = library;
        _bindings = std::make_unique<PtslBindings>(m_library);
        const auto code = PTSL_RCExtension::fromValue(_bindings->initPtsl());
        m_initialized = code == PTSL_RC::PTSL_RC_SUCCESS;
    } catch (...) {
        m_initialized = false;
    }
    return m_initialized;
}

void PTSLImpl::requireInitialized() const
{
    if (!m_initialized)
        throw StateError("PTSL is not initialized.");
}

PTSLCommandResponse PTSLImpl::sendRequest(std::int32_t commandId, const std::string& requestBody)
{
    requireInitialized();
    // A C text ends at the first NUL: such a body would reach Pro Tools cut short.
    if (requestBody.find('\0') != std::string::npos)
        throw ArgumentError("PTSL request body contains a NUL character.");

    // The string's own NUL-terminated buffer is what the library reads: it copies the body once
    // on its side, and a copy here too would double the cost of a large body.
    PTSL_Response* record = _bindings->sendRequest(commandId, requestBody.c_str());
    if (!record)
        throw StateError("PTSL returned no response.");

    PTSLCommandResponse response;
    response.taskId = readText(record->task_id);
    response.commandId = record->command_id;
    const auto statusCode = record->status;
    response.progress = record->progress;
    response.responseBodyJson = readText(record->response_body_json);
    response.responseErrorJson = readText(record->response_error_json);
    _bindings->freeResponse(record);

    response.status = CommandStatusTypeExtension::fromValue(statusCode).value_or(CommandStatusType::Failed);
    for (const auto* text : {&response.taskId, &response.responseBodyJson, &response.responseErrorJson})
        if (!isValidUtf8(*text))
            throw FormatError("PTSL response is not valid UTF-8.");
    return response;
}

std::string PTSLImpl::getSessionId()
{
    requireInitialized();
    char* native = _bindings->getSessionId();
    CHeapBlock block{native};
    auto sessionId = readText(native);
    if (!isValidUtf8(sessionId))
        throw FormatError("PTSL session id is not valid UTF-8.");
    return sessionId;
}

} // namespace tandrel::ptsl
