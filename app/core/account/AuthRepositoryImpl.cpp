#include "AuthRepositoryImpl.h"

#include "api/http/HttpError.h"
#include "core/account/AuthServiceError.h"
#include "core/analytics/AnalyticsService.h"
#include "core/async/Detached.h"
#include "core/database/YoxDatabase.h"
#include "core/log/LogService.h"

namespace tandrel {

AuthRepositoryImpl::AuthRepositoryImpl(FirebaseAuthErrorCodeMapper mapper, AnalyticsService& analytics,
                                       YoxDatabase& database, AccountService& account, GoogleSignIn& google,
                                       CrashReporterUser& crashReporter)
    : mapper_(mapper),
      analytics_(analytics),
      database_(database),
      account_(account),
      google_(google),
      crashReporter_(crashReporter)
{
    // What the handler raises goes to the uncaught-error handler, as the stream does with any listener.
    accountState_ = account_.authStateChanges().listen(
        [this](const std::optional<AccountUser>& user) { runDetached(followSignIn(user)); });
}

AuthRepositoryImpl::~AuthRepositoryImpl() = default;

QCoro::Task<void> AuthRepositoryImpl::followSignIn(std::optional<AccountUser> user)
{
    // The handler is not awaited by anyone: it checks after each wait that the repository is still there.
    std::weak_ptr<int> alive = lifetime_;
    if (!user) {
        // Only the service's refusal of the sign-in empties the chat store here (the user's own
        // sign-out does so itself); a start without a user, or an outage, leaves it as it is.
        const std::optional<std::string> refusal = account_.signOutRefusal();
        runDetached(analytics_.setUserId(std::nullopt));
        status_.add(AuthStatusUnauthorized{refusal ? std::optional<AuthError>(refusalReason(*refusal)) : std::nullopt});
        CrashReportUser nobody;
        co_await crashReporter_.setUser(nobody);
        if (alive.expired() || !refusal)
            co_return;
        co_await database_.clear();
        co_return;
    }
    runDetached(analytics_.setUserId(user->uid));
    // Arguments are named first: g++ 12 mishandles braced temporaries inside co_await.
    CrashReportUser signedIn{user->uid, user->email};
    co_await crashReporter_.setUser(signedIn);
    if (alive.expired())
        co_return;
    status_.add(AuthStatusAuthorized{});
}

AuthError AuthRepositoryImpl::refusalReason(const std::string& code) const
{
    // A refusal without an entry of its own still tells the user that their sign-in has ended.
    const AuthError mapped = mapper_(code);
    return mapped == AuthError::unknown ? AuthError::tokenExpired : mapped;
}

QCoro::Task<std::optional<AccountUser>> AuthRepositoryImpl::runCatching(QCoro::Task<AccountUser> call)
{
    std::optional<AuthError> refused;
    try {
        co_return co_await std::move(call);
    } catch (const AuthServiceError& error) {
        LogService::e("Create account error", errorText(error));
        refused = mapper_(error.code());
    } catch (const std::exception& error) {
        LogService::e("Unknown create account error", errorText(error));
        // No answer, or none from the service itself (an outage, a proxy's page): one clear line.
        const bool unreachable =
            dynamic_cast<const HttpError*>(&error) != nullptr || dynamic_cast<const TimeoutError*>(&error) != nullptr;
        refused = unreachable ? AuthError::networkRequestFailed : AuthError::unknown;
    }
    if (refused)
        status_.add(AuthStatusUnauthorized{refused});
    co_return std::nullopt;
}

QCoro::Task<void> AuthRepositoryImpl::signInWithEmail(std::string email, std::string password)
{
    std::optional<AccountUser> user =
        co_await runCatching(account_.signInWithEmailAndPassword(std::move(email), std::move(password)));
    if (!user)
        co_return;
    std::string method = "password";
    co_await analytics_.logLogin(std::move(method));
}

QCoro::Task<void> AuthRepositoryImpl::createAccount(std::string email, std::string name, std::string lastName,
                                                    std::string password)
{
    std::optional<AccountUser> user =
        co_await runCatching(account_.createUserWithEmailAndPassword(std::move(email), std::move(password)));
    if (!user)
        co_return;
    const std::string displayName = name + " " + lastName;
    co_await account_.updateDisplayName(displayName);
    co_await account_.reload();
    std::string method = "password";
    co_await analytics_.logSignUp(std::move(method));
}

QCoro::Task<void> AuthRepositoryImpl::signInWithGoogle()
{
    std::string idToken = co_await google_.signIn();
    co_await account_.signInWithGoogleIdToken(std::move(idToken));
    std::string method = "google";
    co_await analytics_.logLogin(std::move(method));
}

QCoro::Task<void> AuthRepositoryImpl::signOut()
{
    co_await account_.signOut();
    // The user's own act: the one road besides a refusal that empties the chat store.
    co_await database_.clear();
    std::optional<std::string> noUser;
    co_await analytics_.setUserId(noUser);
    CrashReportUser nobody;
    co_await crashReporter_.setUser(nobody);
    status_.add(AuthStatusUnauthorized{});
}

} // namespace tandrel
