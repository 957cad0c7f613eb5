/*
 * Keeps at most one signed-in session in memory, stores its refresh token and user through the
 * store, and hands out ID tokens that are renewed shortly before they expire. start reads the kept
 * sign-in, each sign-in method passes its tokens to adopt, and refreshIdToken is the single path
 * that renews tokens: it shares one request among all concurrent callers and, after a failure,
 * arms retryTimer_ with a doubling delay. generation_ is bumped by adopt and endSession, and every
 * coroutine that awaits snapshots it first, so a result that arrives after a sign-in or sign-out
 * is dropped. publishUser sends to authState_ only when the sign-in itself changed, and to
 * userChanges_ every time.
 */
#include "AccountService.h"

#include "core/account/AccountUnreachableError.h"
#include "core/account/AuthServiceError.h"
#include "core/account/KeptSignIn.h"
#include "core/async/Detached.h"
#include "core/async/Wakeup.h"
#include "core/log/LogService.h"

#include <QTimer>

#include <algorithm>

namespace tandrel {

namespace {

// With the default 30 s timeout and 4 s start bound, each call gets min(30 s, 2 s) = 2 s, so the
// refresh and the look-up together stay within 4 s.
AccountSettings boundedByStart(AccountSettings settings)
{
    // Two calls (refresh, then look-up) share the bound.
    settings.requestTimeout = std::min(settings.requestTimeout, settings.startBound / 2);
    return settings;
}

} // namespace

// A null store falls back to an in-memory store and an empty clock to the system clock; client_
// and startClient_ are built from settings_, which must therefore stay declared before them.
AccountService::AccountService(AccountSettings settings, std::shared_ptr<RefreshTokenStore> store, Clock clock)
    : settings_(std::move(settings)),
      store_(store ? std::move(store) : std::make_shared<MemoryRefreshTokenStore>()),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      client_(settings_),
      startClient_(boundedByStart(settings_)),
      nextRetryDelay_(settings_.renewalRetryDelay),
      retryTimer_(std::make_unique<QTimer>())
{
    retryTimer_->setSingleShot(true);
    // Each firing starts a renewal that nobody awaits; renewQuietly swallows its errors, and a
    // failure arms the timer again through retryLater.
    QObject::connect(retryTimer_.get(), &QTimer::timeout, [this] { runDetached(renewQuietly()); });
}

AccountService::~AccountService() = default;

std::optional<AccountUser> AccountService::currentUser() const
{
    if (!session_)
        return std::nullopt;
    return session_->user;
}

// Passing false reports a change to the user's data only; listeners of authStateChanges hear
// nothing then.
void AccountService::publishUser(bool signInChanged)
{
    const std::optional<AccountUser> user = currentUser();
    if (signInChanged)
        authState_.add(user);
    userChanges_.add(user);
}

QCoro::Task<void> AccountService::start()
{
    const std::optional<std::string> text = co_await store_->read();
    const std::optional<KeptSignIn> kept = text ? readKeptSignIn(*text) : std::nullopt;
    // Requiring generation_ == 0 and no session means no sign-in finished while the store was
    // being read. The session gets no ID token and an epoch expiry, so the first
    // currentUserIdToken call sees an empty token and refreshes.
    if (kept && kept->user && !session_ && generation_ == 0) {
        // Shown at once; the token is renewed in the background and only a refusal ends the sign-in.
        ++generation_;
        Session session;
        session.user = *kept->user;
        session.refreshToken = kept->refreshToken;
        session_ = std::move(session);
        publishUser(true);
        runDetached(renewQuietly());
        co_return;
    }
    // A kept token without a user takes the network path; when nothing was kept, control falls
    // through to publishing none.
    if (kept && !kept->user)
        co_await restore(kept->refreshToken);
    // A sign-in that came meanwhile has reported its state already.
    if (generation_ == 0)
        publishUser(true);
}

QCoro::Task<void> AccountService::restore(std::string refreshToken)
{
    // Snapshot taken before any await; a sign-in or sign-out during the two calls makes the result
    // stale.
    const std::uint64_t generation = generation_;
    std::optional<AccountTokens> restored;
    std::optional<std::string> refusal;
    try {
        AccountTokens tokens = co_await startClient_.refresh(refreshToken);
        AccountProfile profile = co_await startClient_.lookup(tokens.idToken);
        tokens.email = profile.email;
        tokens.displayName = profile.displayName;
        restored = std::move(tokens);
    } catch (const AuthServiceError& error) {
        // Only a refusal forgets the kept token; any other failure leaves it in the store for the
        // next start.
        if (refusesTheSignIn(error.code()))
            refusal = error.code();
        else
            LogService::warning("The kept sign-in could not be restored now; it is kept", error.code());
    } catch (const std::exception& error) {
        LogService::warning("The kept sign-in could not be restored now; it is kept", errorText(error));
    }
    if (refusal) {
        LogService::info("The kept sign-in was refused (" + *refusal + ")");
        signOutRefusal_ = refusal;
        co_await store_->remove();
    }
    // After a refusal, restored is empty, so start publishes no user, with signOutRefusal_ already
    // set.
    if (restored && generation == generation_ && !session_)
        co_await adopt(std::move(*restored));
}

// The order matters: the bumped generation invalidates pending refreshes, then the state is
// published, the new ID token announced, and only then the tokens written to the store.
QCoro::Task<AccountUser> AccountService::adopt(AccountTokens tokens)
{
    ++generation_;
    signOutRefusal_.reset();
    cancelRetry();
    Session session;
    session.user = {tokens.uid, tokens.email, tokens.displayName};
    session.idToken = tokens.idToken;
    session.refreshToken = tokens.refreshToken;
    // expiresIn counts from now, so expiresAt is an absolute time by the injected clock.
    session.expiresAt = clock_() + tokens.expiresIn;
    session_ = session;
    publishUser(true);
    idTokenChanges_.add(tokens.idToken);
    co_await keep();
    // Returns the local copy, so a sign-out during keep does not change the returned user.
    co_return session.user;
}

// Writes nothing when nobody is signed in, so a sign-out before this point leaves the store alone.
QCoro::Task<void> AccountService::keep()
{
    if (!session_)
        co_return;
    KeptSignIn kept{session_->refreshToken, session_->user};
    co_await store_->write(keptSignInText(kept));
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
    // The update itself has reached the service, but a sign-in or sign-out while it was in flight
    // means the local state is not touched.
    if (generation != generation_ || !session_)
        co_return;
    // An empty name is stored as no name.
    session_->user.displayName = displayName.empty() ? std::nullopt : std::optional<std::string>(displayName);
    // The service may or may not return new tokens; without them the current tokens stay.
    if (tokens) {
        session_->idToken = tokens->idToken;
        session_->refreshToken = tokens->refreshToken;
        session_->expiresAt = clock_() + tokens->expiresIn;
        idTokenChanges_.add(tokens->idToken);
    }
    publishUser(false);
    co_await keep();
}

QCoro::Task<void> AccountService::reload()
{
    std::optional<std::string> idToken = co_await currentUserIdToken(false);
    if (!idToken)
        throw StateError("No user is signed in");
    const std::uint64_t generation = generation_;
    AccountProfile profile = co_await client_.lookup(*idToken);
    // A profile for another uid, or a session that ended meanwhile, is ignored.
    if (generation != generation_ || !session_ || profile.uid != session_->user.uid)
        co_return;
    const AccountUser reloaded{profile.uid, profile.email, profile.displayName};
    // An unchanged profile neither publishes nor writes to the store.
    if (reloaded == session_->user)
        co_return;
    session_->user = reloaded;
    publishUser(false);
    co_await keep();
}

// Listeners hear of the sign-out before the kept token is removed from the store.
QCoro::Task<void> AccountService::endSession(std::optional<std::string> refusal)
{
    ++generation_;
    signOutRefusal_ = std::move(refusal);
    cancelRetry();
    session_.reset();
    publishUser(true);
    co_await store_->remove();
}

QCoro::Task<void> AccountService::signOut()
{
    co_await endSession(std::nullopt);
}

QCoro::Task<std::optional<std::string>> AccountService::currentUserIdToken(bool forceRefresh)
{
    if (!session_)
        co_return std::nullopt;
    // A cached token is used only while now plus the margin is still before expiry; with a 5 min
    // margin, a token that expires in 4 min is refreshed.
    if (!forceRefresh && !session_->idToken.empty() && clock_() + settings_.tokenRefreshMargin < session_->expiresAt) {
        // A copy by name: g++ 12 moves from a member named in co_return.
        std::optional<std::string> cached = session_->idToken;
        co_return cached;
    }
    co_return co_await refreshIdToken();
}

QCoro::Task<void> AccountService::renewQuietly()
{
    try {
        co_await refreshIdToken();
    } catch (const std::exception&) {
        // Logged where it failed; a refusal has signed out, anything else is retried.
    }
}

void AccountService::cancelRetry()
{
    retryTimer_->stop();
    nextRetryDelay_ = settings_.renewalRetryDelay;
}

void AccountService::retryLater()
{
    // Starts with the current delay, then doubles it up to the cap; with the defaults that gives
    // 2, 4, 8 … 256 s, then 300 s from then on.
    retryTimer_->start(nextRetryDelay_);
    nextRetryDelay_ = std::min(nextRetryDelay_ * 2, settings_.renewalRetryDelayMost);
}

QCoro::Task<std::string> AccountService::refreshIdToken()
{
    // Callers that join wait at most twice the request timeout, then throw unless that flight set
    // succeeded and a session still exists.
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
    // While a retry is pending, this fails at once without sending a request.
    if (retryTimer_->isActive())
        throw AccountUnreachableError("The sign-in service cannot be reached; the sign-in is renewed when it answers");

    auto flight = std::make_shared<RefreshFlight>();
    // Set before the first await, so every caller that arrives during the request joins this
    // flight.
    refreshing_ = flight;
    const std::uint64_t generation = generation_;
    std::optional<AccountTokens> fresh;
    std::exception_ptr failure;
    std::optional<std::string> refusal;
    std::string why;
    try {
        fresh = co_await client_.refresh(session_->refreshToken);
    } catch (const AuthServiceError& error) {
        if (refusesTheSignIn(error.code()))
            refusal = error.code();
        why = error.code();
        failure = std::current_exception();
    } catch (const std::exception& error) {
        why = errorText(error);
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // The result counts only if no sign-in or sign-out happened and a session remains.
    const bool current = generation == generation_ && session_;
    if (fresh && current) {
        session_->idToken = fresh->idToken;
        session_->refreshToken = fresh->refreshToken;
        session_->expiresAt = clock_() + fresh->expiresIn;
        // A success resets the backoff, so the next failure waits the base delay again.
        nextRetryDelay_ = settings_.renewalRetryDelay;
        idTokenChanges_.add(fresh->idToken);
        flight->succeeded = true;
    }
    if (failure && !refusal && current)
        retryLater();
    // Cleared before waking, so a caller that arrives after this starts a new flight rather than
    // join a finished one.
    refreshing_.reset();
    flight->done.wake();

    // A refusal signs out, which also removes the kept token; the original error is still rethrown
    // below.
    if (refusal && current) {
        // The service will not renew this sign-in: sign out rather than send stale tokens forever.
        LogService::warning("The sign-in could not be renewed; signing out", *refusal);
        co_await endSession(refusal);
    } else if (failure && current) {
        LogService::warning("The sign-in could not be renewed now; it is tried again later", why);
    }
    if (failure)
        std::rethrow_exception(failure);
    // A token that arrives after a sign-in or sign-out is discarded, and the caller gets
    // StateError.
    if (!current || !session_)
        throw StateError("The user signed out while the ID token was refreshed");
    const std::string idToken = session_->idToken;
    // The new refresh token is written to the store before the ID token is returned.
    co_await keep();
    co_return idToken;
}

} // namespace tandrel
