/*
 * Implements the desktop holder. After onBind it follows the auth status stream, records
 * authorization, and either sends the view to the auth screen or subscribes to the user profile
 * for the shown name. Effects become the goToAuthScreen and showDebugMenu signals, and close
 * cancels both subscriptions before the base close.
 */
#include "presentation/desktop/DesktopCubit.h"

#include "core/account/AuthRepository.h"
#include "core/async/Detached.h"
#include "core/repositories/UserProfileRepository.h"

namespace tandrel {

std::string DesktopState::toString() const
{
    return "DesktopState(isAuthorized: " + std::string(isAuthorized ? "true" : "false") + ", userName: " + userName + ")";
}

std::string toString(const DesktopEffect& effect)
{
    // Any alternative other than GoToAuthScreen prints as showDebugMenu.
    return std::holds_alternative<GoToAuthScreen>(effect) ? "DesktopEffect.goToAuthScreen()"
                                                          : "DesktopEffect.showDebugMenu()";
}

DesktopCubit::DesktopCubit(std::shared_ptr<AuthRepository> authRepository,
                           std::shared_ptr<UserProfileRepository> userProfileRepository)
    : CubitWithEffects(DesktopState{}), m_auth(std::move(authRepository)), m_profiles(std::move(userProfileRepository))
{
}

DesktopCubit::~DesktopCubit() = default;

void DesktopCubit::onBind()
{
    // Subscribed here, not in the constructor, so nothing is emitted before the holder is bound
    // and started.
    m_statusSubscription = m_auth->statusStream().listen([this](const AuthStatus& status) { onStatus(tandrel::isAuthorized(status)); });
}

void DesktopCubit::onStatus(bool authorized)
{
    emitState(copyWith(state(), &DesktopState::isAuthorized, authorized));
    // Losing authorization also stops profile updates, so no name is written after sign-out.
    if (!authorized) {
        emitEffect(GoToAuthScreen{});
        m_profileSubscription.cancel();
        return;
    }
    setUpProfile();
}

void DesktopCubit::setUpProfile()
{
    // Cancelled first, so repeated authorized statuses replace the listener instead of adding
    // another.
    m_profileSubscription.cancel();
    m_profileSubscription = m_profiles->userProfileStream().listen([this](const std::optional<UserProfileData>& profile) {
        // Without a profile the name falls back to "User".
        emitState(copyWith(state(), &DesktopState::userName, profile ? profile->name : std::string("User")));
    });
    // A refresh from the server; its result arrives through the stream above.
    runDetached(m_profiles->getUserProfileData());
}

QCoro::Task<void> DesktopCubit::signOut()
{
    // The local copy keeps the repository alive across the await even if this holder is deleted
    // meanwhile.
    auto auth = m_auth;
    co_await auth->signOut();
}

void DesktopCubit::onSignOutTap()
{
    runDetached(signOut());
}

void DesktopCubit::onShowDebugMenuTriggered()
{
    // Called from QML: an effect after close must not throw into the engine.
    try {
        emitEffect(ShowDebugMenu{});
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

void DesktopCubit::close()
{
    // Cancelled before the base close so no stream callback emits into a closed holder.
    m_statusSubscription.cancel();
    m_profileSubscription.cancel();
    CubitWithEffects::close();
}

void DesktopCubit::publishEffect(const DesktopEffect& effect)
{
    if (std::holds_alternative<GoToAuthScreen>(effect))
        emit goToAuthScreen();
    else
        emit showDebugMenu();
}

} // namespace tandrel
