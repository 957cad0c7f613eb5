/*
 * The sign-in screen's holder. Field edits update the state and clear the error. Taps start one
 * request at a time through auth::whileLoading. Statuses from the account stream either send the
 * user on or show an error. onBind starts listening and close cancels the subscription before the
 * base close. Effects leave as the goToTalkScreen or goToSignUpScreen signals.
 */
#include "presentation/auth/AuthLoginCubit.h"

#include "core/async/Detached.h"
#include "presentation/auth/AuthCommon.h"

#include <QPointer>

namespace tandrel {

AuthLoginCubit::AuthLoginCubit(std::shared_ptr<AuthRepository> authRepository)
    : CubitWithEffects(AuthLoginState{}), m_authRepository(std::move(authRepository))
{
}

void AuthLoginCubit::onBind()
{
    // The stream replays its last status, so a signed-in user leaves this screen at once.
    m_statusSubscription = m_authRepository->statusStream().listen([this](const AuthStatus& status) { onStatus(status); });
}

void AuthLoginCubit::close()
{
    m_statusSubscription.cancel();
    CubitWithEffects::close();
}

void AuthLoginCubit::onStatus(const AuthStatus& status)
{
    // A closed holder ignores any status that still arrives.
    if (isClosed())
        return;
    if (isAuthorized(status)) {
        emitEffect(AuthLoginEffect{AuthLoginEffect::GoToTalkScreen{}});
        return;
    }
    // Only an unauthorized status that carries an error changes the state; without one, the error
    // already shown stays.
    const auto& error = std::get<AuthStatusUnauthorized>(status).error;
    if (error)
        emitState(copyWith(state(), &AuthLoginState::error, error));
}

void AuthLoginCubit::publishEffect(const AuthLoginEffect& effect)
{
    // Any effect other than GoToTalkScreen is sent as goToSignUpScreen.
    if (std::holds_alternative<AuthLoginEffect::GoToTalkScreen>(effect.value))
        emit goToTalkScreen();
    else
        emit goToSignUpScreen();
}

void AuthLoginCubit::onEmailChanged(const QString& text)
{
    if (isClosed())
        return;
    AuthLoginState next = state();
    next.email = text.toStdString();
    // Any edit clears the shown error, so the message goes away as soon as the user types.
    next.error.reset();
    emitState(std::move(next));
}

void AuthLoginCubit::onPasswordChanged(const QString& text)
{
    if (isClosed())
        return;
    AuthLoginState next = state();
    next.password = text.toStdString();
    next.error.reset();
    emitState(std::move(next));
}

void AuthLoginCubit::setLoading(bool loading)
{
    // Called by whileLoading when each request starts and ends.
    emitState(copyWith(state(), &AuthLoginState::isLoading, loading));
}

void AuthLoginCubit::onSignInWithCredentialsTap()
{
    // The busy flag guards against a second request: a tap during sign-in does nothing.
    if (isClosed() || state().isLoading)
        return;
    // Blank fields are refused silently: "  " trims to empty, so no request starts and no error is
    // shown.
    if (auth::trimmed(state().password).empty() || auth::trimmed(state().email).empty())
        return;
    runDetached(signInWithCredentials(state().email, state().password));
}

QCoro::Task<void> AuthLoginCubit::signInWithCredentials(std::string email, std::string password)
{
    // The repository reports failures on the status stream; anything else still ends the wait.
    auto repository = m_authRepository;
    // The request captures copies of the repository and credentials, not this; whileLoading
    // watches the holder through a QPointer.
    return auth::whileLoading(
        this, [repository, email, password] { return repository->signInWithEmail(email, password); },
        "Error during Sign-in with email");
}

void AuthLoginCubit::onSignInWithGoogleClick()
{
    if (isClosed() || state().isLoading)
        return;
    runDetached(signInWithGoogle());
}

QCoro::Task<void> AuthLoginCubit::signInWithGoogle()
{
    auto repository = m_authRepository;
    return auth::whileLoading(this, [repository] { return repository->signInWithGoogle(); }, auth::kGoogleSignInFailed);
}

void AuthLoginCubit::onSignUpTap()
{
    if (!isClosed())
        emitEffect(AuthLoginEffect{AuthLoginEffect::GoToSignUpScreen{}});
}

void AuthLoginCubit::onTermsAndConditionsTap()
{
    auth::openTermsAndConditions(m_urlLauncher);
}

void AuthLoginCubit::onCloseTap()
{
    auth::leaveApplication(m_exit);
}

QString AuthLoginCubit::error() const
{
    // No error gives an empty string, which the screen reads as none.
    if (!state().error)
        return {};
    const auto name = enumName(*state().error);
    // The length is passed explicitly, so the name's view needs no terminator.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace tandrel
