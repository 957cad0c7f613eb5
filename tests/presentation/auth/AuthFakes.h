#pragma once

#include "core/account/AuthRepository.h"
#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "presentation/auth/UrlLauncher.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// The account as the screens see it: a status stream the test drives, and requests that can be
// held open (to tap again while one runs) or made to fail.
class FakeAuthRepository : public AuthRepository {
public:
    struct SignIn {
        std::string email;
        std::string password;
    };
    struct CreateAccount {
        std::string email, name, lastName, password;
    };

    ReplayStream<AuthStatus>& statusStream() override { return status; }

    QCoro::Task<void> signInWithEmail(std::string email, std::string password) override
    {
        signIns.push_back({email, password});
        co_await holdIfAsked();
    }
    QCoro::Task<void> createAccount(std::string email, std::string name, std::string lastName,
                                    std::string password) override
    {
        accounts.push_back({email, name, lastName, password});
        co_await holdIfAsked();
        if (failAccountCreation)
            throw StateError("Could not set the display name");
    }
    QCoro::Task<void> signInWithGoogle() override
    {
        ++googleSignIns;
        co_await holdIfAsked();
        if (failGoogle)
            throw StateError("Google sign-in was cancelled");
    }
    QCoro::Task<void> signOut() override { co_return; }

    // Requests wait for release() from now on.
    void hold() { gate = std::make_unique<Wakeup>(); }
    void release()
    {
        if (gate)
            gate->wake();
    }

    ReplayStream<AuthStatus> status{AuthStatus{AuthStatusUnauthorized{}}};
    std::vector<SignIn> signIns;
    std::vector<CreateAccount> accounts;
    int googleSignIns = 0;
    bool failAccountCreation = false;
    bool failGoogle = false;

private:
    QCoro::Task<void> holdIfAsked()
    {
        if (!gate)
            co_return;
        // The bound only keeps a broken test from hanging; tests release long before.
        co_await gate->wait(std::chrono::seconds(60));
    }

    std::unique_ptr<Wakeup> gate;
};

class FakeUrlLauncher : public UrlLauncher {
public:
    void launch(const QUrl& url) override { launched.push_back(url); }
    std::vector<QUrl> launched;
};

} // namespace tandrel::test
