#pragma once

#include "api/interceptor/IdTokenProvider.h"
#include "core/account/AccountSettings.h"
#include "core/account/IdentityToolkitClient.h"
#include "core/account/RefreshTokenStore.h"
#include "core/async/Wakeup.h"
#include "core/streams/BroadcastStream.h"
#include "core/streams/ReplayStream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {

// The signed-in user as the account service reports it.
struct AccountUser {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;

    bool operator==(const AccountUser&) const = default;
};

// Our client of the account service: the signed-in user, its ID token (cached, refreshed once at a
// time shortly before it expires) and its refresh token (kept in the store between runs). It is the
// ID-token provider that the backend client's interceptor reads.
//
// Sign-in calls raise AuthServiceError when the service refuses, the HTTP client's error when the
// exchange fails. No password or token is ever logged or put in an error text.
class AccountService : public IdTokenProvider {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    AccountService(AccountSettings settings, std::shared_ptr<RefreshTokenStore> store, Clock clock = {});
    ~AccountService() override;

    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Restores the user of the last run from the kept refresh token, then reports the first state
    // (the user, or none). Nothing is reported before it.
    QCoro::Task<void> start();

    // Sign-in and sign-out: the current user, or none, replayed to each new listener.
    ReplayStream<std::optional<AccountUser>>& authStateChanges() { return authState_; }
    // As above, and also when the user's data changes (display name, reload).
    ReplayStream<std::optional<AccountUser>>& userChanges() { return userChanges_; }
    // Every new ID token of the signed-in user (sign-in and refresh).
    BroadcastStream<std::string>& idTokenChanges() { return idTokenChanges_; }

    std::optional<AccountUser> currentUser() const;

    QCoro::Task<AccountUser> signInWithEmailAndPassword(std::string email, std::string password);
    QCoro::Task<AccountUser> createUserWithEmailAndPassword(std::string email, std::string password);
    QCoro::Task<AccountUser> signInWithGoogleIdToken(std::string googleIdToken);
    // Raises StateError when nobody is signed in.
    QCoro::Task<void> updateDisplayName(std::string displayName);
    QCoro::Task<void> reload();
    QCoro::Task<void> signOut();

    // The cached token while it has more than the refresh margin left; else (or when forced) a new
    // one, asked for once however many callers wait. A refresh the service refuses signs the user
    // out and raises.
    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool forceRefresh) override;

private:
    struct Session {
        AccountUser user;
        std::string idToken;
        std::string refreshToken;
        std::chrono::system_clock::time_point expiresAt;
    };

    QCoro::Task<AccountUser> adopt(AccountTokens tokens);
    QCoro::Task<std::string> refreshIdToken();
    QCoro::Task<void> endSession();
    void publishUser(bool signInChanged);

    AccountSettings settings_;
    std::shared_ptr<RefreshTokenStore> store_;
    Clock clock_;
    IdentityToolkitClient client_;
    std::optional<Session> session_;
    // Bumped at each sign-in and sign-out: a refresh that ends after one does not touch the new state.
    std::uint64_t generation_ = 0;
    struct RefreshFlight {
        Wakeup done;
        bool succeeded = false;
    };
    std::shared_ptr<RefreshFlight> refreshing_;
    ReplayStream<std::optional<AccountUser>> authState_;
    ReplayStream<std::optional<AccountUser>> userChanges_;
    BroadcastStream<std::string> idTokenChanges_;
};

} // namespace tandrel
