/*
 * Declares the repository that turns the account service's sign-in calls and sign-in state into a
 * replayed stream of AuthStatus values, keeping analytics, the crash reporter's user and the chat
 * store in step.
 */
#pragma once

#include "core/account/AccountService.h"
#include "core/account/AuthRepository.h"
#include "core/account/CrashReporterUser.h"
#include "core/account/FirebaseAuthErrorCodeMapper.h"
#include "core/account/GoogleSignIn.h"
#include "core/streams/Subscription.h"

#include <memory>
#include <optional>

namespace tandrel {

// Only references to these are held, so declarations suffice here.
class AnalyticsService;
class YoxDatabase;

class AuthRepositoryImpl : public AuthRepository {
public:
    // Follows the account service's sign-in state from here on.
    AuthRepositoryImpl(FirebaseAuthErrorCodeMapper mapper, AnalyticsService& analytics, YoxDatabase& database,
                       AccountService& account, GoogleSignIn& google, CrashReporterUser& crashReporter);
    ~AuthRepositoryImpl() override;

    ReplayStream<AuthStatus>& statusStream() override { return status_; }
    QCoro::Task<void> signInWithEmail(std::string email, std::string password) override;
    QCoro::Task<void> createAccount(std::string email, std::string name, std::string lastName,
                                    std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    QCoro::Task<void> signOut() override;

private:
    QCoro::Task<void> followSignIn(std::optional<AccountUser> user);
    QCoro::Task<std::optional<AccountUser>> runCatching(QCoro::Task<AccountUser> call);
    AuthError refusalReason(const std::string& code) const;

    // Turns service codes into AuthError, both for failed calls and for refusals of a kept
    // sign-in.
    FirebaseAuthErrorCodeMapper mapper_;
    AnalyticsService& analytics_;
    YoxDatabase& database_;
    AccountService& account_;
    GoogleSignIn& google_;
    CrashReporterUser& crashReporter_;
    // Receives statuses from the sign-in follower, from failed calls and from sign-out.
    ReplayStream<AuthStatus> status_;
    // Each detached follower holds a weak pointer to this and stops once it expires.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    // Declared last, so it is destroyed first of all members.
    Subscription accountState_;
};

} // namespace tandrel
