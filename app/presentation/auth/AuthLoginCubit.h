#pragma once

#include "core/account/AuthRepository.h"
#include "core/streams/Subscription.h"
#include "presentation/auth/AuthStates.h"
#include "presentation/auth/UrlLauncher.h"
#include "presentation/bloc_hooks/Bloc.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace tandrel {

// The sign-in screen's holder. One request at a time: while one runs, further taps are ignored.
// Whether the user is signed in comes only from the account's status stream.
class AuthLoginCubit : public CubitWithEffects<AuthLoginState, AuthLoginEffect> {
    Q_OBJECT
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    // The AuthError's name, "" for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The text key of the password field's error line, "" for none.
    Q_PROPERTY(QString errorLineKey READ errorLineKey NOTIFY errorChanged)
    // Whether sign-in goes to a local stand-in of the account service (the emulator beside a
    // development run), which the screen says.
    Q_PROPERTY(bool localAccountService READ localAccountService CONSTANT)

public:
    explicit AuthLoginCubit(std::shared_ptr<AuthRepository> authRepository);
    // The busy flag of the one request at a time.
    void setLoading(bool loading);

    QString stateTypeName() const override { return QStringLiteral("AuthLoginState"); }
    QString effectTypeName() const override { return QStringLiteral("AuthLoginEffect"); }
    std::string stateTextStd() const override { return toString(state()); }
    QVariantMap stateMap() const override { return jsonToVariantMap(maskedJson(state())); }

    void onBind() override;
    void close() override;

    Q_INVOKABLE void onEmailChanged(const QString& text);
    Q_INVOKABLE void onPasswordChanged(const QString& text);
    Q_INVOKABLE void onSignInWithCredentialsTap();
    Q_INVOKABLE void onSignInWithGoogleClick();
    Q_INVOKABLE void onSignUpTap();
    Q_INVOKABLE void onTermsAndConditionsTap();
    Q_INVOKABLE void onCloseTap();

    // The platform's side: the browser for the terms page and the way out of the application.
    void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { m_urlLauncher = std::move(launcher); }
    void setApplicationExit(std::function<void()> exit) { m_exit = std::move(exit); }
    // Set before the screen binds.
    void setLocalAccountService(bool local) { m_localAccountService = local; }
    bool localAccountService() const { return m_localAccountService; }

    QString email() const { return QString::fromStdString(state().email); }
    QString error() const;
    bool isLoading() const { return state().isLoading; }
    QString errorLineKey() const { return QString::fromStdString(loginErrorKey(state().error)); }

signals:
    void emailChanged();
    void errorChanged();
    void isLoadingChanged();
    void goToTalkScreen();
    void goToSignUpScreen();

protected:
    void publishEffect(const AuthLoginEffect& effect) override;

private:
    void onStatus(const AuthStatus& status);
    QCoro::Task<void> signInWithCredentials(std::string email, std::string password);
    QCoro::Task<void> signInWithGoogle();

    std::shared_ptr<AuthRepository> m_authRepository;
    std::shared_ptr<UrlLauncher> m_urlLauncher;
    std::function<void()> m_exit;
    bool m_localAccountService = false;
    Subscription m_statusSubscription;
};

} // namespace tandrel
