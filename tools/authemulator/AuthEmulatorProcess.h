#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tandrel::authemulator {

// The account service's emulator (firebase-tools, installed under tools/authemulator by
// scripts/install-deps.sh: the pinned release for Node.js 20 and later, node18/ for Node.js 18) in a
// process of its own, for tests: listening on 127.0.0.1 only, its configuration, cache and logs in a
// temporary folder, stopped with SIGINT when this object goes.
class AuthEmulatorProcess {
public:
    static constexpr const char* projectId = "demo-tandrel";

    // Why the emulator cannot run here (no node on PATH, one that does not run or is too old, the
    // release for it not installed), naming what to install; nothing when it can.
    static std::optional<std::string> unavailableReason();

    // Starts the emulator on the default port (another free one when that is taken) and waits until
    // it reports ready. Throws std::runtime_error when it does not come up.
    AuthEmulatorProcess();
    ~AuthEmulatorProcess();

    AuthEmulatorProcess(const AuthEmulatorProcess&) = delete;
    AuthEmulatorProcess& operator=(const AuthEmulatorProcess&) = delete;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string hostAndPort() const;

    // Deletes every account. Throws std::runtime_error when the emulator does not answer.
    void wipeAccounts();
    // As the project's administrator would: disables or deletes one account. Throw as above.
    void disableAccount(const std::string& uid);
    void deleteAccount(const std::string& uid);

    void stop();

private:
    bool ready();
    // One administrator call ("update", "delete") on the emulator's project.
    void administer(const char* call, const QJsonObject& body, const char* what);

    QTemporaryDir home_;
    std::unique_ptr<QProcess> process_;
    std::uint16_t port_ = 0;
};

} // namespace tandrel::authemulator
