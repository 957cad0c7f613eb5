#pragma once

#include "api/interceptor/IdTokenProvider.h"
#include "core/account/AccountSettings.h"
#include "core/account/AccountUser.h"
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

class QTimer;

namespace tandrel {

// Our client of the account service: the signed-in user, its ID token (cached, refreshed once at a
// time shortly before it expires) and its refresh token (kept in the store between runs). It is the
// ID-token provider that the backend client's interceptor reads.
//
// Sign-in calls raise AuthServiceError when the service refuses, the HTTP client's error when the
// exchange fails. No password or token is ever logged or put in an error text.
//
// A kept sign-in ends only on the service's definite refusal of the user or the token
// (refusesTheSignIn); any other failed renewal keeps the user, fails token requests with
// AccountUnreachableError without sending them, and is tried again after a growing delay.
class AccountService : public IdTokenProvider {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    AccountService(AccountSettings settings, std::shared_ptr<RefreshTokenStore> store, Clock clock = {});
    ~AccountService() override;

    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Reports the first state (the user, or none); nothing is reported before it. A kept user is
    // reported at once and their token renewed in the background; a bare kept token (earlier
    // versions) is restored over the network within the start bound.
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

    // The service's refusal code that ended the last sign-in ("user-disabled"); nothing after the
    // user's own sign-out, or once someone signs in again.
    const std::optional<std::string>& signOutRefusal() const { return signOutRefusal_; }

    // The cached token while it has more than the refresh margin left; else (or when forced) a new
    // one, asked for once however many callers wait. A refresh the service refuses signs the user
    // out and raises; while a failed renewal waits for its retry, raises AccountUnreachableError.
    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool forceRefresh) override;

private:
    struct Session {
        AccountUser user;
        std::string idToken;
        std::string refreshToken;
        std::chrono::system_clock::time_point expiresAt;
    };

    QCoro::Task<AccountUser> adopt(AccountTokens tokens);
    QCoro::Task<void> restore(std::string refreshToken);
    QCoro::Task<std::string> refreshIdToken();
    QCoro::Task<void> renewQuietly();
    void retryLater();
    void cancelRetry();
    QCoro::Task<void> keep();
    QCoro::Task<void> endSession(std::optional<std::string> refusal);
    void publishUser(bool signInChanged);

    AccountSettings settings_;
    std::shared_ptr<RefreshTokenStore> store_;
    Clock clock_;
    IdentityToolkitClient client_;
    // The same calls within the start bound, for restoring a bare kept token.
    IdentityToolkitClient startClient_;
    std::optional<Session> session_;
    // Bumped at each sign-in and sign-out: a refresh that ends after one does not touch the new state.
    std::uint64_t generation_ = 0;
    struct RefreshFlight {
        Wakeup done;
        bool succeeded = false;
    };
    std::shared_ptr<RefreshFlight> refreshing_;
    std::optional<std::string> signOutRefusal_;
    std::chrono::milliseconds nextRetryDelay_;
    // Running after a failed renewal: token requests fail unsent until it fires the retry.
    std::unique_ptr<QTimer> retryTimer_;
    ReplayStream<std::optional<AccountUser>> authState_;
    ReplayStream<std::optional<AccountUser>> userChanges_;
    BroadcastStream<std::string> idTokenChanges_;
};

} // namespace tandrel
