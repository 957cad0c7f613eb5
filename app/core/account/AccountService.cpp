#include "AccountService.h"

#include "core/account/AuthServiceError.h"
#include "core/async/Wakeup.h"
#include "core/log/LogService.h"

namespace tandrel {

AccountService::AccountService(AccountSettings settings, std::shared_ptr<RefreshTokenStore> store, Clock clock)
    : settings_(std::move(settings)),
      store_(store ? std::move(store) : std::make_shared<MemoryRefreshTokenStore>()),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      client_(settings_)
{
}

AccountService::~AccountService() = default;

std::optional<AccountUser> AccountService::currentUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

void AccountService::publishUser(bool signInChanged)
{
    const std::optional<AccountUser> user = currentUser();
    if (signInChanged)
        authState_.add(user);
    userChanges_.add(user);
}

QCoro::Task<void> AccountService::start()
{
    std::optional<std::string> kept = co_await store_->read();
    if (kept) {
        const std::uint64_t generation = generation_;
        std::optional<AccountTokens> restored;
        bool expired = false;
        try {
            AccountTokens tokens = co_await client_.refresh(*kept);
            AccountProfile profile = co_await client_.lookup(tokens.idToken);
            tokens.email = profile.email;
            tokens.displayName = profile.displayName;
            restored = std::move(tokens);
        } catch (const AuthServiceError& error) {
            LogService::info("The kept sign-in has expired (" + error.code() + ")");
            expired = true;
        } catch (const std::exception& error) {
            LogService::warning("The kept sign-in could not be restored", errorText(error));
        }
        if (expired)
            co_await store_->remove(); // the service no longer takes it
        if (restored && generation == generation_ && !session_) {
            co_await adopt(std::move(*restored));
            co_return;
        }
    }
    // A sign-in that came meanwhile has reported its state already.
    if (generation_ == 0)
        publishUser(true);
}

QCoro::Task<AccountUser> AccountService::adopt(AccountTokens tokens)
{
    ++generation_;
    Session session;
    session.user = {tokens.uid, tokens.email, tokens.displayName};
    session.idToken = tokens.idToken;
    session.refreshToken = tokens.refreshToken;
    session.expiresAt = clock_() + tokens.expiresIn;
    session_ = session;
    publishUser(true);
    idTokenChanges_.add(tokens.idToken);
    co_await store_->write(std::move(tokens.refreshToken));
    co_return session.user;
}

QCoro::Task<AccountUser> AccountService::signInWithEmailAndPassword(std::string email, std::string password)
{
    AccountTokens tokens = co_await client_.signInWithPassword(std::move(email), std::move(password));
    co_return co_await adopt(std::move(tokens));
}

QCoro::Task<AccountUser> AccountService::createUserWithEmailAndPassword(std::string email, std::string password)
{
    AccountTokens tokens = co_await client_.signUp(std::move(email), std::move(password));
    co_return co_await adopt(std::move(tokens));
}

QCoro::Task<AccountUser> AccountService::signInWithGoogleIdToken(std::string googleIdToken)
{
    AccountTokens tokens = co_await client_.signInWithGoogleIdToken(std::move(googleIdToken));
    co_return co_await adopt(std::move(tokens));
}

QCoro::Task<void> AccountService::updateDisplayName(std::string displayName)
{
    std::optional<std::string> idToken = co_await currentUserIdToken(false);
    if (!idToken)
        throw StateError("No user is signed in");
    const std::uint64_t generation = generation_;
    std::optional<AccountTokens> tokens = co_await client_.updateDisplayName(*idToken, displayName);
    if (generation != generation_ || !session_)
        co_return;
    session_->user.displayName = displayName.empty() ? std::nullopt : std::optional<std::string>(displayName);
    if (tokens) {
        session_->idToken = tokens->idToken;
        session_->refreshToken = tokens->refreshToken;
        session_->expiresAt = clock_() + tokens->expiresIn;
        idTokenChanges_.add(tokens->idToken);
    }
    publishUser(false);
    if (tokens)
        co_await store_->write(tokens->refreshToken);
}

QCoro::Task<void> AccountService::reload()
{
    std::optional<std::string> idToken = co_await currentUserIdToken(false);
    if (!idToken)
        throw StateError("No user is signed in");
    const std::uint64_t generation = generation_;
    AccountProfile profile = co_await client_.lookup(*idToken);
    if (generation != generation_ || !session_ || profile.uid != session_->user.uid)
        co_return;
    const AccountUser reloaded{profile.uid, profile.email, profile.displayName};
    if (reloaded == session_->user)
        co_return;
    session_->user = reloaded;
    publishUser(false);
}

QCoro::Task<void> AccountService::endSession()
{
    ++generation_;
    session_.reset();
    publishUser(true);
    co_await store_->remove();
}

QCoro::Task<void> AccountService::signOut()
{
    co_await endSession();
}

QCoro::Task<std::optional<std::string>> AccountService::currentUserIdToken(bool forceRefresh)
{
    if (!session_)
        co_return std::nullopt;
    if (!forceRefresh && clock_() + settings_.tokenRefreshMargin < session_->expiresAt) {
        // A copy by name: g++ 12 moves from a member named in co_return.
        std::optional<std::string> cached = session_->idToken;
        co_return cached;
    }
    co_return co_await refreshIdToken();
}

QCoro::Task<std::string> AccountService::refreshIdToken()
{
    if (std::shared_ptr<RefreshFlight> inFlight = refreshing_) {
        // One refresh at a time: the others wait for its outcome.
        co_await inFlight->done.wait(settings_.requestTimeout * 2);
        if (!inFlight->succeeded || !session_)
            throw StateError("The signed-in user's ID token could not be refreshed");
        const std::string renewed = session_->idToken;
        co_return renewed;
    }
    if (!session_)
        throw StateError("No user is signed in");

    auto flight = std::make_shared<RefreshFlight>();
    refreshing_ = flight;
    const std::uint64_t generation = generation_;
    std::optional<AccountTokens> fresh;
    std::exception_ptr failure;
    std::optional<std::string> refusal;
    try {
        fresh = co_await client_.refresh(session_->refreshToken);
    } catch (const AuthServiceError& error) {
        refusal = error.code();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    const bool current = generation == generation_ && session_;
    if (fresh && current) {
        session_->idToken = fresh->idToken;
        session_->refreshToken = fresh->refreshToken;
        session_->expiresAt = clock_() + fresh->expiresIn;
        idTokenChanges_.add(fresh->idToken);
        flight->succeeded = true;
    }
    refreshing_.reset();
    flight->done.wake();

    if (refusal && current) {
        // The service will not renew this sign-in: sign out rather than send stale tokens forever.
        LogService::warning("The sign-in could not be renewed; signing out", *refusal);
        co_await endSession();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!current || !session_)
        throw StateError("The user signed out while the ID token was refreshed");
    const std::string idToken = session_->idToken;
    co_await store_->write(fresh->refreshToken);
    co_return idToken;
}

} // namespace tandrel
