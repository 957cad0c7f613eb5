#pragma once

#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslBindings.h"

#include <memory>
#include <optional>
#include <string>

namespace tandrel::ptsl {

// The bridge over the native library "ptsl.framework/ptsl", found beside the program (or where
// TANDREL_PTSL_LIBRARY points). The library is opened by init and never closed.
class PTSLImpl : public PTSL {
public:
    // The shared bridge; the same object on every call.
    static PTSLImpl& instance();

    // A bridge of its own over the library at `libraryPath`, or at the usual place when none is
    // given. The shared instance serves the application; this is for tests and tools.
    explicit PTSLImpl(std::optional<std::string> libraryPath = std::nullopt);

    PTSLImpl(const PTSLImpl&) = delete;
    PTSLImpl& operator=(const PTSLImpl&) = delete;

    bool init() override;
    PTSLCommandResponse sendRequest(std::int32_t commandId, const std::string& requestBody) override;
    std::string getSessionId() override;

    bool isInitialized() const { return m_initialized; }

    // Where the library is looked for: TANDREL_PTSL_LIBRARY when set, else
    // "<program folder>/ptsl.framework/ptsl" (or the app bundle's Frameworks folder on macOS).
    static std::string defaultLibraryPath(const std::string& libraryName = "ptsl");

private:
    void requireInitialized() const;

    const std::string m_libraryName = "ptsl";
    std::optional<std::string> m_libraryPath;
    bool m_initialized = false;
    void* m_library = nullptr;
    std::unique_ptr<PtslBindings> _bindings;
};

} // namespace tandrel::ptsl
