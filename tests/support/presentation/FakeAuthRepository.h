#pragma once

#include "core/account/AuthRepository.h"

#include <stdexcept>

namespace tandrel::test {

// The sign-in status as a test sets it; sign-out publishes the signed-out status, or fails.
class FakeAuthRepository : public AuthRepository {
public:
    FakeAuthRepository() = default;
    explicit FakeAuthRepository(AuthStatus initial) { status.add(std::move(initial)); }

    ReplayStream<AuthStatus>& statusStream() override { return status; }
    QCoro::Task<void> signInWithEmail(std::string, std::string) override { co_return; }
    QCoro::Task<void> createAccount(std::string, std::string, std::string, std::string) override { co_return; }
    QCoro::Task<void> signInWithGoogle() override { co_return; }
    QCoro::Task<void> signOut() override
    {
        // Every call is counted, refused ones included.
        ++signOuts;
        // A refused sign-out throws before anything is published, so the stream keeps its last
        // status.
        if (failSignOut)
            throw std::runtime_error("sign-out refused");
        status.add(AuthStatusUnauthorized{});
        co_return;
    }

    void publish(AuthStatus next) { status.add(std::move(next)); }
    void signIn() { publish(AuthStatusAuthorized{}); }
    void signOutNow() { publish(AuthStatusUnauthorized{}); }

    ReplayStream<AuthStatus> status;
    int signOuts = 0;
    bool failSignOut = false;
};

} // namespace tandrel::test
