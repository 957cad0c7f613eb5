/*
 * Keeps the profile stream in step with the account. A sign-out publishes nothing at once, while a
 * signed-in user is mapped and sent to the backend in a detached task. Sending and fetching both
 * wait for an authentication status and act only when it is authorized.
 */
#include "UserProfileRepositoryImpl.h"

#include "api/YoxApi.h"
#include "core/async/Detached.h"
#include "core/async/Wakeup.h"
#include "core/log/LogService.h"

#include <memory>

namespace tandrel {

UserProfileRepositoryImpl::UserProfileRepositoryImpl(YoxApi& api, AuthRepository& auth, AccountService& account,
                                                     FirebaseUserProfileDataMapper mapper)
    : api_(api), auth_(auth), account_(account), mapper_(mapper)
{
    userChanges_ = account_.userChanges().listen([this](const std::optional<AccountUser>& user) {
        if (!user)
            profile_.add(std::nullopt);
        else
            runDetached(updateUserProfileData(mapper_(*user)));
    });
}

UserProfileRepositoryImpl::~UserProfileRepositoryImpl() = default;

QCoro::Task<AuthStatus> UserProfileRepositoryImpl::firstStatus()
{
    // The latest status, or the next one when none was published yet.
    struct First {
        Wakeup arrived;
        std::optional<AuthStatus> status;
    };
    auto first = std::make_shared<First>();
    // Only the first status delivered is kept; later ones leave it unchanged. The state is shared
    // with the listener so that it stays valid whichever runs first, the wake or the wait.
    Subscription subscription = auth_.statusStream().listen([first](const AuthStatus& status) {
        if (!first->status) {
            first->status = status;
            first->arrived.wake();
        }
    });
    // The hour bounds each single wait, not the whole call: the loop waits again until a status
    // arrives.
    while (!first->status)
        co_await first->arrived.wait(std::chrono::hours(1));
    co_return *first->status;
}

QCoro::Task<void> UserProfileRepositoryImpl::updateUserProfileData(UserProfileData profile)
{
    // Started by the user listener and awaited by nobody: the repository may be gone after a wait.
    std::weak_ptr<int> alive = lifetime_;
    AuthStatus status = co_await firstStatus();
    // lifetime_ is destroyed with the repository, so an expired pointer means this object is gone
    // and no member may be touched.
    if (alive.expired() || !isAuthorized(status))
        co_return;
    try {
        co_await api_.updateUserProfile(std::move(profile));
    } catch (const std::exception& error) {
        LogService::warning("Failed to sync profile with server", errorText(error));
    }
}

QCoro::Task<std::optional<UserProfileData>> UserProfileRepositoryImpl::getUserProfileData()
{
    AuthStatus status = co_await firstStatus();
    if (!isAuthorized(status))
        co_return std::nullopt;
    std::optional<UserProfileData> fetched;
    try {
        fetched = co_await api_.getUserProfile();
    } catch (const std::exception& error) {
        LogService::warning("Server unavailable, using cached/Firebase data", errorText(error));
    }
    if (fetched) {
        profile_.add(fetched);
        LogService::info("User profile synced from server");
        co_return fetched;
    }
    UserProfileData fallback;
    const std::optional<AccountUser> user = account_.currentUser();
    // A missing or empty display name becomes "User". The fallback is published too, so listeners
    // get a profile even when the server cannot be reached.
    fallback.name = user && user->displayName && !user->displayName->empty() ? *user->displayName : "User";
    fallback.isActive = true;
    profile_.add(fallback);
    co_return fallback;
}

} // namespace tandrel
