#pragma once

#include "core/account/AuthRepository.h"
#include "core/repositories/UserProfileRepository.h"

#include <functional>
#include <stdexcept>

namespace tandrel::test {

// The sign-in status as a test sets it; sign-out publishes the signed-out status, or fails.
class FakeAuthRepository : public AuthRepository {
public:
    explicit FakeAuthRepository(AuthStatus initial) : m_status(std::move(initial)) {}

    ReplayStream<AuthStatus>& statusStream() override { return m_status; }
    QCoro::Task<void> signInWithEmail(std::string, std::string) override { co_return; }
    QCoro::Task<void> createAccount(std::string, std::string, std::string, std::string) override { co_return; }
    QCoro::Task<void> signInWithGoogle() override { co_return; }
    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        if (failSignOut)
            throw std::runtime_error("sign-out refused");
        m_status.add(AuthStatusUnauthorized{});
        co_return;
    }

    void publish(AuthStatus status) { m_status.add(std::move(status)); }

    int signOuts = 0;
    bool failSignOut = false;

private:
    ReplayStream<AuthStatus> m_status;
};

// The profile stream as a test fills it; a refresh only counts.
class FakeUserProfileRepository : public UserProfileRepository {
public:
    ReplayStream<std::optional<UserProfileData>>& userProfileStream() override { return m_profiles; }
    QCoro::Task<std::optional<UserProfileData>> getUserProfileData() override
    {
        ++refreshes;
        co_return m_profiles.value().value_or(std::nullopt);
    }

    void publish(std::optional<UserProfileData> profile) { m_profiles.add(std::move(profile)); }
    static UserProfileData named(std::string name)
    {
        UserProfileData profile;
        profile.name = std::move(name);
        profile.id = "user-1";
        return profile;
    }

    int refreshes = 0;

private:
    ReplayStream<std::optional<UserProfileData>> m_profiles;
};

} // namespace tandrel::test
