#pragma once

#include "core/streams/Subscription.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/window/DesktopWindowManagerEffect.h"
#include "presentation/window/DesktopWindowManagerState.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace tandrel {

class AuthRepository;
class DesktopRouteObserver;
class PreventFromResizeClickController;
class WindowManagerRepository;
namespace agents {
class AgentIntegration;
}

// Decides and drives the window's mode: desktop (a normal resizable window) or mini (a small
// square, not resizable, optionally above other windows). It goes mini when the user turns to
// another application or a tool starts, and back when the mini window is clicked.
//
// Transitions run one at a time and the latest request wins: a running one stops at its next
// step once a later one is asked for, and requests that were overtaken while waiting never start.
class DesktopWindowManagerCubit : public CubitWithEffects<DesktopWindowManagerState, DesktopWindowManagerEffect> {
    Q_OBJECT
    Q_PROPERTY(bool isMiniMode READ isMiniMode NOTIFY isMiniModeChanged)
    // A point, or undefined before the first switch to mini mode.
    Q_PROPERTY(QVariant miniModePosition READ miniModePosition NOTIFY miniModePositionChanged)
    Q_PROPERTY(QPointF desktopModePosition READ desktopModePosition NOTIFY desktopModePositionChanged)
    Q_PROPERTY(QSizeF previousDesktopSize READ previousDesktopSize NOTIFY previousDesktopSizeChanged)
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY isMovingChanged)
    Q_PROPERTY(bool isPinnedToTop READ isPinnedToTop NOTIFY isPinnedToTopChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)
    // "" while no route name has been published.
    Q_PROPERTY(QString currentRouteName READ currentRouteName NOTIFY currentRouteNameChanged)

public:
    static constexpr QSizeF kMinimumDesktopSize{960, 600};
    static constexpr double kAspectRatio = 1.6;

    DesktopWindowManagerCubit(std::shared_ptr<WindowManagerRepository> windowManagerRepository,
                              std::shared_ptr<PreventFromResizeClickController> preventFromResizeClickController,
                              std::shared_ptr<agents::AgentIntegration> agentIntegration,
                              std::shared_ptr<AuthRepository> authRepository,
                              std::shared_ptr<DesktopRouteObserver> desktopRouteObserver);
    ~DesktopWindowManagerCubit() override;

    QString stateTypeName() const override { return QStringLiteral("DesktopWindowManagerState"); }
    QString effectTypeName() const override { return QStringLiteral("DesktopWindowManagerEffect"); }

    bool isMiniMode() const { return state().isMiniMode; }
    QVariant miniModePosition() const;
    QPointF desktopModePosition() const { return state().desktopModePosition; }
    QSizeF previousDesktopSize() const { return state().previousDesktopSize; }
    bool isMoving() const { return state().isMoving; }
    bool isPinnedToTop() const { return state().isPinnedToTop; }
    bool isAuthorized() const { return state().isAuthorized; }
    QString currentRouteName() const;

    // The mode a mini window would take for the given last desktop size.
    static MiniDisplayMode miniDisplayModeFor(QSizeF previousDesktopSize);

    // Starts the holder (window set-up, then the three subscriptions); not awaited.
    void onBind() override;
    // Cancels the subscriptions, then closes effects and state. Work still running stops at its
    // next step.
    void close() override;

    // The window's events, the screens' taps. Each starts its work and returns; failures of a
    // window operation go to the uncaught-error handler.
    Q_INVOKABLE void onWindowMove();
    Q_INVOKABLE void onWindowMoveEnded(QPointF position);
    Q_INVOKABLE void onWindowSizeChanged(QSizeF size);
    Q_INVOKABLE void onWindowFocusChanged(bool isFocused);
    Q_INVOKABLE void onGoToMiniModeTap();
    Q_INVOKABLE void onPinToTopTap();
    Q_INVOKABLE void onAuthScreenOpened();
    Q_INVOKABLE void onDesktopScreenOpened();
    // The mini screen's menu (drawer open) and expand (drawer closed) buttons.
    Q_INVOKABLE void goToDesktopMode(bool openDrawerMenu);
    // The mini screen's quick links: back to the desktop window at that page ("talk", "text",
    // "history" or "news"), drawer closed. Any other name is refused.
    Q_INVOKABLE void goToDesktopModeAt(const QString& routeName);
    // The mini screen's action buttons report their clicks here, before their own action.
    Q_INVOKABLE void onActionButtonClick();

    // The same work, awaitable.
    QCoro::Task<void> start();
    QCoro::Task<void> windowFocusChanged(bool isFocused);
    QCoro::Task<void> windowMoveEnded(QPointF position);
    QCoro::Task<void> pinToTop();
    // userAsked: the header's switch, which the screen being shown does not hold back.
    QCoro::Task<void> goToMiniModeTask(bool userAsked = false);
    QCoro::Task<void> goToDesktopModeTask(bool openDrawerMenu, NamedRoute route = TalkRoute);

signals:
    void isMiniModeChanged();
    void miniModePositionChanged();
    void desktopModePositionChanged();
    void previousDesktopSizeChanged();
    void isMovingChanged();
    void isPinnedToTopChanged();
    void isAuthorizedChanged();
    void currentRouteNameChanged();

    // The effects. miniDisplayMode: "regular" or "large"; route: the route name ("talk").
    void goToMiniScreen(const QString& miniDisplayMode);
    void goToDesktopScreen(const QString& route, bool openDrawerMenu);

    // A transition ended; requests waiting for their turn look again.
    void transitionFinished();

protected:
    void publishEffect(const DesktopWindowManagerEffect& effect) override;

private:
    enum class TransitionKind { mini, desktop };
    struct TransitionRequest {
        TransitionKind kind;
        bool openDrawerMenu = false;
        // A sign-out in mini mode must get back to desktop although nobody is signed in now.
        bool skipSignInCheck = false;
        // Where the desktop window opens.
        NamedRoute route = TalkRoute;
        // The header's switch: the user asked, so the screen being shown does not hold it back.
        bool userAsked = false;
    };

    QCoro::Task<void> transition(TransitionRequest request);
    QCoro::Task<void> runGoToMiniMode(std::uint64_t ticket, bool userAsked);
    QCoro::Task<void> runGoToDesktopMode(std::uint64_t ticket, const TransitionRequest& request);
    // Whether a transition with this ticket should go on after an awaited step.
    bool stillCurrent(std::uint64_t ticket) const;
    void onProcessingStateChanged(bool executingTool, const std::string& toolName);
    void onAuthorizedChanged(bool authorized);
    bool goToMiniShouldBePrevented() const;
    void emitIfOpen(DesktopWindowManagerState next);

    std::shared_ptr<WindowManagerRepository> m_windowManagerRepository;
    std::shared_ptr<PreventFromResizeClickController> m_preventFromResizeClickController;
    std::shared_ptr<agents::AgentIntegration> m_agentIntegration;
    std::shared_ptr<AuthRepository> m_authRepository;
    std::shared_ptr<DesktopRouteObserver> m_desktopRouteObserver;

    Subscription m_toolExecutionSubscription;
    Subscription m_authSubscription;
    Subscription m_routeNameSubscription;

    std::uint64_t m_latestTransition = 0;
    bool m_transitionRunning = false;
};

} // namespace tandrel
