#pragma once

#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/desktop/DesktopState.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tandrel {

class AuthRepository;
class UserProfileRepository;

// The desktop shell's holder: follows the sign-in status and the user's name, sends the user to
// the sign-in screen when signed out, and signs out on request.
class DesktopCubit : public CubitWithEffects<DesktopState, DesktopEffect> {
    Q_OBJECT
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userNameChanged)

public:
    DesktopCubit(std::shared_ptr<AuthRepository> authRepository,
                 std::shared_ptr<UserProfileRepository> userProfileRepository);
    ~DesktopCubit() override;

    bool isAuthorized() const { return state().isAuthorized; }
    QString userName() const { return QString::fromStdString(state().userName); }
    QString stateTypeName() const override { return QStringLiteral("DesktopState"); }
    QString effectTypeName() const override { return QStringLiteral("DesktopEffect"); }

    // Subscribes to the sign-in status (replayed, so the current one arrives at once).
    void onBind() override;
    // Signs out, awaited; a failure reaches the caller.
    QCoro::Task<void> signOut();
    // The profile menu's entry: the sign-out runs on its own, and a failure goes to the
    // uncaught-error handler (nothing may cross into QML).
    Q_INVOKABLE void onSignOutTap();
    Q_INVOKABLE void onShowDebugMenuTriggered();
    void close() override;

signals:
    void isAuthorizedChanged();
    void userNameChanged();
    // The effects.
    void goToAuthScreen();
    void showDebugMenu();

protected:
    void publishEffect(const DesktopEffect& effect) override;

private:
    void onStatus(bool authorized);
    void setUpProfile();

    std::shared_ptr<AuthRepository> m_auth;
    std::shared_ptr<UserProfileRepository> m_profiles;
    Subscription m_statusSubscription;
    Subscription m_profileSubscription;
};

} // namespace tandrel
