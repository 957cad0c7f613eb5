#pragma once

#include "core/account/RefreshTokenStore.h"

#include <chrono>
#include <string>

namespace tandrel {

// The refresh token in the system keyring (Secret Service, KWallet or the macOS keychain). When no
// keyring answers within the time-out the token is kept in memory for this run only, and a warning
// says so once; it is never written to a plain file.
class KeychainRefreshTokenStore : public RefreshTokenStore {
public:
    explicit KeychainRefreshTokenStore(std::string service = "Tandrel", std::string key = "account-refresh-token",
                                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<std::string>> read() override;
    QCoro::Task<void> write(std::string refreshToken) override;
    QCoro::Task<void> remove() override;

    // False once a keyring call failed: the token now lives in memory.
    bool usesKeyring() const { return keyring_; }

private:
    void fallBackToMemory(const std::string& why);

    std::string service_;
    std::string key_;
    std::chrono::milliseconds timeout_;
    bool keyring_ = true;
    MemoryRefreshTokenStore memory_;
};

} // namespace tandrel
