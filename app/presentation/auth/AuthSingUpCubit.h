#pragma once

#include "core/account/AuthRepository.h"
#include "core/streams/Subscription.h"
#include "presentation/auth/AuthStates.h"
#include "presentation/auth/UrlLauncher.h"
#include "presentation/bloc_hooks/Bloc.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace tandrel {

// The sign-up screen's holder: checks the four fields, then creates the account. One request at
// a time, as on the sign-in screen.
class AuthSingUpCubit : public CubitWithEffects<AuthSingUpState, AuthSingUpEffect> {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY lastNameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    // Names of the SignUpValidationError values, in the order they were found.
    Q_PROPERTY(QStringList validationErrors READ validationErrors NOTIFY validationErrorsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Text keys of the fields' error lines, "" for none.
    Q_PROPERTY(QString nameErrorKey READ nameErrorKey NOTIFY errorLinesChanged)
    Q_PROPERTY(QString lastNameErrorKey READ lastNameErrorKey NOTIFY errorLinesChanged)
    Q_PROPERTY(QString emailErrorKey READ emailErrorKey NOTIFY errorLinesChanged)
    Q_PROPERTY(QString passwordErrorKey READ passwordErrorKey NOTIFY errorLinesChanged)

public:
    explicit AuthSingUpCubit(std::shared_ptr<AuthRepository> authRepository);
    // The busy flag of the one request at a time.
    void setLoading(bool loading);

    QString stateTypeName() const override { return QStringLiteral("AuthSingUpState"); }
    QString effectTypeName() const override { return QStringLiteral("AuthSingUpEffect"); }
    std::string stateTextStd() const override { return toString(state()); }
    QVariantMap stateMap() const override { return jsonToVariantMap(maskedJson(state())); }

    void onBind() override;
    void close() override;

    Q_INVOKABLE void onNameChanged(const QString& text);
    Q_INVOKABLE void onLastNameChanged(const QString& text);
    Q_INVOKABLE void onEmailChanged(const QString& text);
    Q_INVOKABLE void onPasswordChanged(const QString& text);
    Q_INVOKABLE void onSignUpTap();
    Q_INVOKABLE void onSignInTap();
    Q_INVOKABLE void onSignInWithGoogleClick();
    Q_INVOKABLE void onTermsAndConditionsTap();
    Q_INVOKABLE void onCloseTap();

    // The whole untrimmed text against the e-mail pattern; ASCII letters, digits and underscore
    // for \w.
    static bool isValidEmail(const std::string& text);
    // At least 8 of the allowed ASCII characters, with an upper-case letter, a lower-case letter
    // and a digit.
    static bool isValidPassword(const std::string& text);
    // Whether Qt's regular-expression engine takes the e-mail pattern.
    static bool emailPatternCompiles();

    void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { m_urlLauncher = std::move(launcher); }
    void setApplicationExit(std::function<void()> exit) { m_exit = std::move(exit); }

    QString name() const { return QString::fromStdString(state().name); }
    QString lastName() const { return QString::fromStdString(state().lastName); }
    QString email() const { return QString::fromStdString(state().email); }
    QStringList validationErrors() const;
    bool isLoading() const { return state().isLoading; }
    QString error() const;
    QString nameErrorKey() const;
    QString lastNameErrorKey() const;
    QString emailErrorKey() const;
    QString passwordErrorKey() const;

signals:
    void nameChanged();
    void lastNameChanged();
    void emailChanged();
    void validationErrorsChanged();
    void isLoadingChanged();
    void errorChanged();
    void errorLinesChanged();
    void goToTalkScreen();
    void goToLoginScreen();

protected:
    void publishEffect(const AuthSingUpEffect& effect) override;

private:
    void onStatus(const AuthStatus& status);
    std::vector<SignUpValidationError> validateFields() const;
    QCoro::Task<void> createAccount(std::string email, std::string name, std::string lastName, std::string password);
    QCoro::Task<void> signInWithGoogle();
    QString keyIfListed(SignUpValidationError error) const;

    std::shared_ptr<AuthRepository> m_authRepository;
    std::shared_ptr<UrlLauncher> m_urlLauncher;
    std::function<void()> m_exit;
    Subscription m_statusSubscription;
};

} // namespace tandrel
