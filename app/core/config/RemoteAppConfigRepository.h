#pragma once

#include "core/config/AppConfig.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <string>

namespace tandrel {

// Fetches the remote configuration document (one AppConfig entry per application version plus
// "default") and picks the entry for a version. Never fails: any problem gives the built-in
// defaults, with a message on standard output.
class RemoteAppConfigRepository {
public:
    // Start-up must never hang on a silent server, so the whole transfer has a limit.
    static constexpr std::chrono::milliseconds defaultTransferTimeout{10'000};

    explicit RemoteAppConfigRepository(std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    virtual ~RemoteAppConfigRepository() = default;

    RemoteAppConfigRepository(const RemoteAppConfigRepository&) = delete;
    RemoteAppConfigRepository& operator=(const RemoteAppConfigRepository&) = delete;

    virtual QCoro::Task<AppConfig> getAppConfig(std::string url, std::string version);

    // The document's entry for the version, or its "default" entry; raises when neither is usable.
    static AppConfig entryFor(const std::string& body, const std::string& version);

private:
    std::chrono::milliseconds transferTimeout_;
};

} // namespace tandrel
