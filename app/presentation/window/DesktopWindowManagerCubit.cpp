/*
 * Keeps the window in desktop or mini mode through the repository's window operations and
 * publishes each change as state. start sets the window up, reads back its real size and position,
 * and then subscribes to tool runs, sign-in status and the route name. Each of these, like the
 * window events and taps, leads to a transition. A ticket counter and a running flag let only one
 * transition work at a time, and the newest request wins. After every awaited step the work checks
 * that the cubit is still alive and that its ticket is still current. publishEffect turns the
 * effects into Qt signals for the screens.
 */
#include "presentation/window/DesktopWindowManagerCubit.h"

#include "agents/records/AgentRecords.h"
#include "agents/runtime/AgentIntegration.h"
#include "core/account/AuthRepository.h"
#include "core/async/Detached.h"
#include "core/log/LogService.h"
#include "core/repositories/WindowManagerRepository.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/PreventFromResizeClickController.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <array>
#include <cmath>
#include <exception>
#include <string_view>

namespace tandrel {

namespace {

// Tools that only read the session; the window stays as it is while they run.
constexpr std::array<std::string_view, 1> kToolsWithoutMiniMode{"getSessionState"};

// Screens the window never leaves for mini mode: the text chat and the debug screens.
constexpr std::array kRoutesWithoutMiniMode{TextRoute.name, DebugInfoRoute.name, DebugAgentTesterRoute.name,
                                             DebugServerSettingsRoute.name};

} // namespace

DesktopWindowManagerCubit::DesktopWindowManagerCubit(
    std::shared_ptr<WindowManagerRepository> windowManagerRepository,
    std::shared_ptr<PreventFromResizeClickController> preventFromResizeClickController,
    std::shared_ptr<agents::AgentIntegration> agentIntegration, std::shared_ptr<AuthRepository> authRepository,
    std::shared_ptr<DesktopRouteObserver> desktopRouteObserver)
    : CubitWithEffects(DesktopWindowManagerState{}),
      m_windowManagerRepository(std::move(windowManagerRepository)),
      m_preventFromResizeClickController(std::move(preventFromResizeClickController)),
      m_agentIntegration(std::move(agentIntegration)),
      m_authRepository(std::move(authRepository)),
      m_desktopRouteObserver(std::move(desktopRouteObserver))
{
}

DesktopWindowManagerCubit::~DesktopWindowManagerCubit()
{
    // Requests still waiting for their turn wake up overtaken and end.
    ++m_latestTransition;
    // With the flag cleared, a woken waiter leaves its wait loop and then ends at the closed check
    // or the ticket check, so it never starts work.
    m_transitionRunning = false;
    emit transitionFinished();
}

QVariant DesktopWindowManagerCubit::miniModePosition() const
{
    const auto& position = state().miniModePosition;
    return position ? QVariant(*position) : QVariant();
}

QString DesktopWindowManagerCubit::currentRouteName() const
{
    const auto& name = state().currentRouteName;
    return name ? QString::fromStdString(*name) : QString();
}

// Example: a last desktop size of 1800x900 gives large because the width reaches 1728. A size of
// 1600x1000 gives regular. A NaN width with a height of 1080 gives large.
MiniDisplayMode DesktopWindowManagerCubit::miniDisplayModeFor(QSizeF previousDesktopSize)
{
    // A width or height that is not a number never reaches the limit.
    const double width = previousDesktopSize.width();
    const double height = previousDesktopSize.height();
    if ((!std::isnan(width) && width >= 1728) || (!std::isnan(height) && height >= 1080))
        return MiniDisplayMode::large;
    return MiniDisplayMode::regular;
}

// Stream callbacks and window events can still arrive after close. This drops their state instead
// of emitting it.
void DesktopWindowManagerCubit::emitIfOpen(DesktopWindowManagerState next)
{
    if (!isClosed())
        emitState(std::move(next));
}

void DesktopWindowManagerCubit::onBind()
{
    // Not awaited: onBind returns while the window set-up is still running.
    runDetached(start());
}

QCoro::Task<void> DesktopWindowManagerCubit::start()
{
    // The cubit can be destroyed during any await. The !self test comes first, so isClosed is
    // never called on a dead object.
    QPointer self(this);
    // The local copy keeps the repository alive across suspensions even if the cubit is gone.
    auto repository = m_windowManagerRepository;
    // init comes first. On X it waits until the frame margins are known, and the frame-to-content
    // conversion used by the sizing calls depends on them.
    co_await repository->init();
    if (!self || isClosed())
        co_return;
    co_await repository->setMinimumSize(kMinimumDesktopSize);
    if (!self || isClosed())
        co_return;
    co_await repository->setWindowSize(kMinimumDesktopSize);
    if (!self || isClosed())
        co_return;
    co_await repository->setResizable(true);
    if (!self || isClosed())
        co_return;
    co_await repository->setAspectRatio(kAspectRatio);
    if (!self || isClosed())
        co_return;
    // Size and position are read back after the window manager has applied them. They seed the
    // values the desktop transition restores and the mini-size choice uses.
    const QSizeF size = co_await repository->getWindowSize();
    if (!self || isClosed())
        co_return;
    const QPointF position = co_await repository->getWindowPosition();
    if (!self || isClosed())
        co_return;
    auto next = state();
    next.desktopModePosition = position;
    next.previousDesktopSize = size;
    emitState(std::move(next));

    // The subscriptions start only after set-up, so no transition can run on a window that is not
    // yet configured. The lambdas capture this, and close cancels them.
    m_toolExecutionSubscription =
        m_agentIntegration->toolExecutionStateStream().listen([this](const agents::ToolExecutionState& value) {
            onProcessingStateChanged(value.kind() == agents::ToolExecutionState::Kind::executingTool, value.toolName());
        });
    m_authSubscription = m_authRepository->statusStream().listen(
        [this](const AuthStatus& status) { onAuthorizedChanged(tandrel::isAuthorized(status)); });
    m_routeNameSubscription = m_desktopRouteObserver->currentRouteNameStream().listen(
        [this](const std::optional<std::string>& name) {
            // A nullopt name is stored as nullopt, and a mini-mode request is then never held back
            // by the route.
            emitIfOpen(copyWith(state(), &DesktopWindowManagerState::currentRouteName, name));
        });
}

void DesktopWindowManagerCubit::onProcessingStateChanged(bool executingTool, const std::string& toolName)
{
    // Only the start of a tool switches the window. The end of a tool leaves it as it is.
    if (!executingTool)
        return;
    for (auto tool : kToolsWithoutMiniMode)
        if (toolName == tool)
            return;
    // This is not a user request, so runGoToMiniMode still applies the sign-in check and the route
    // exclusions.
    runDetached(transition({TransitionKind::mini}));
}

void DesktopWindowManagerCubit::onAuthorizedChanged(bool authorized)
{
    if (isClosed())
        return;
    // The old value is read before the emit, so the sign-out edge (true to false) can be detected.
    const bool wasAuthorized = state().isAuthorized;
    emitState(copyWith(state(), &DesktopWindowManagerState::isAuthorized, authorized));
    // Signed out in mini mode: every way back checks the sign-in, so without this the pinned
    // small window would stay for good.
    if (wasAuthorized && !authorized && state().isMiniMode)
        runDetached(transition({TransitionKind::desktop, false, true}));
}

// Example: with no published route name this returns false and mini mode is allowed. With the text
// route's name it returns true.
bool DesktopWindowManagerCubit::goToMiniShouldBePrevented() const
{
    const auto& name = state().currentRouteName;
    if (!name)
        return false;
    for (auto excluded : kRoutesWithoutMiniMode)
        if (*name == excluded)
            return true;
    return false;
}

// Closing bumps the ticket, so a closed cubit always counts as overtaken.
bool DesktopWindowManagerCubit::stillCurrent(std::uint64_t ticket) const
{
    return !isClosed() && ticket == m_latestTransition;
}

// Example: A runs with ticket 1, and then B (2) and C (3) are requested and wait. A's next
// stillCurrent(1) fails and A returns, clearing the flag and emitting transitionFinished. B and C
// wake. B sees 2 != 3 and ends, and C runs.
QCoro::Task<void> DesktopWindowManagerCubit::transition(TransitionRequest request)
{
    QPointer self(this);
    const std::uint64_t ticket = ++m_latestTransition;
    // This is a loop, not an if, because one signal wakes every waiter. The first to resume sets
    // the flag again, and the others must wait another round.
    while (m_transitionRunning) {
        auto finished = qCoro(this, &DesktopWindowManagerCubit::transitionFinished);
        co_await std::move(finished);
        if (!self || isClosed())
            co_return;
    }
    if (ticket != m_latestTransition)
        co_return; // a later request took its place while it waited
    m_transitionRunning = true;
    // The failure is stored, not propagated at once, so the flag is always cleared and waiters are
    // woken; otherwise every later request would wait forever. It is rethrown afterwards to the
    // caller or runDetached.
    std::exception_ptr failure;
    try {
        if (request.kind == TransitionKind::mini)
            co_await runGoToMiniMode(ticket, request.userAsked);
        else
            co_await runGoToDesktopMode(ticket, request);
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed cubit must not be touched. Its destructor has already cleared the flag and
    // emitted the signal.
    if (self) {
        m_transitionRunning = false;
        emit transitionFinished();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DesktopWindowManagerCubit::runGoToMiniMode(std::uint64_t ticket, bool userAsked)
{
    QPointer self(this);
    auto repository = m_windowManagerRepository;
    // With no one signed in, the window stays in desktop mode. The route check only holds back
    // requests that did not come from the header's switch.
    if (!state().isAuthorized)
        co_return;
    if (!userAsked && goToMiniShouldBePrevented())
        co_return;
    const MiniDisplayMode mode = miniDisplayModeFor(state().previousDesktopSize);
    const QSizeF miniSize = miniDisplayModeSize(mode);
    // Passing true makes the repository treat miniSize as the content size and forget the
    // remembered desktop frame size.
    co_await repository->setWindowSize(miniSize, true);
    if (!self || !stillCurrent(ticket))
        co_return;
    co_await repository->setResizable(false);
    if (!self || !stillCurrent(ticket))
        co_return;
    // Read now: a pin tap during the resize counts.
    const bool pinned = state().isPinnedToTop;
    co_await repository->setAlwaysOnTop(pinned);
    if (!self || !stillCurrent(ticket))
        co_return;
    // isMiniMode is set before the window is positioned.
    emitState(copyWith(state(), &DesktopWindowManagerState::isMiniMode, true));
    std::optional<QPointF> position;
    // A stored mini position is reused as it is. Only the first switch aligns the window to the
    // top right and reads back where it landed, and that point becomes the stored mini position.
    if (const auto stored = state().miniModePosition) {
        co_await repository->setWindowPosition(*stored);
    } else {
        co_await repository->alignTopRight();
        if (!self || !stillCurrent(ticket))
            co_return;
        position = co_await repository->getWindowPosition();
    }
    if (!self || !stillCurrent(ticket))
        co_return;
    emitEffect(GoToMiniScreen{mode});
    if (position)
        emitState(copyWith(state(), &DesktopWindowManagerState::miniModePosition, position));
}

QCoro::Task<void> DesktopWindowManagerCubit::runGoToDesktopMode(std::uint64_t ticket, const TransitionRequest& request)
{
    QPointer self(this);
    auto repository = m_windowManagerRepository;
    const bool openDrawerMenu = request.openDrawerMenu;
    const NamedRoute route = request.route;
    if (!request.skipSignInCheck && !state().isAuthorized)
        co_return;
    // The window is still not resizable here. The repository therefore pins both minimum and
    // maximum to each requested content size, so the resize goes through. setResizable(true) then
    // lifts the maximum and applies the desktop minimum.
    co_await repository->setMinimumSize(kMinimumDesktopSize);
    if (!self || !stillCurrent(ticket))
        co_return;
    const QSizeF size = state().previousDesktopSize;
    co_await repository->setWindowSize(size);
    if (!self || !stillCurrent(ticket))
        co_return;
    co_await repository->setResizable(true);
    if (!self || !stillCurrent(ticket))
        co_return;
    // The window always drops always-on-top in desktop mode. isPinnedToTop keeps its value, so the
    // next switch to mini mode applies it again.
    co_await repository->setAlwaysOnTop(false);
    if (!self || !stillCurrent(ticket))
        co_return;
    const QPointF position = state().desktopModePosition;
    co_await repository->setWindowPosition(position);
    if (!self || !stillCurrent(ticket))
        co_return;
    emitEffect(GoToDesktopScreen{route, openDrawerMenu});
    emitState(copyWith(state(), &DesktopWindowManagerState::isMiniMode, false));
}

QCoro::Task<void> DesktopWindowManagerCubit::goToMiniModeTask(bool userAsked)
{
    TransitionRequest request{TransitionKind::mini};
    request.userAsked = userAsked;
    co_await transition(request);
}

QCoro::Task<void> DesktopWindowManagerCubit::goToDesktopModeTask(bool openDrawerMenu, NamedRoute route)
{
    // The sign-in check stays on here, unlike the sign-out path, which skips it.
    TransitionRequest request{TransitionKind::desktop, openDrawerMenu, false};
    request.route = route;
    co_await transition(request);
}

QCoro::Task<void> DesktopWindowManagerCubit::windowFocusChanged(bool isFocused)
{
    QPointer self(this);
    auto controller = m_preventFromResizeClickController;
    // The mode decision waits for the next click. The controller's answer tells whether the focus
    // change should still count.
    const auto click = co_await controller->waitForNextClick();
    if (!self || isClosed())
        co_return;
    // A button's click decides by itself; a replaced wait's focus change is stale.
    if (click.dropsFocusChange())
        co_return;
    // Focus changes during a drag are ignored, so moving the window never switches its mode.
    if (state().isMoving)
        co_return;
    // Gaining focus returns to desktop with the sign-in check. Losing focus asks for mini mode as
    // a non-user request, so route exclusions apply.
    const TransitionRequest request =
        isFocused ? TransitionRequest{TransitionKind::desktop, false, false} : TransitionRequest{TransitionKind::mini};
    co_await transition(request);
}

QCoro::Task<void> DesktopWindowManagerCubit::windowMoveEnded(QPointF position)
{
    if (isClosed())
        co_return;
    // The position is stored for the mode the window is in, so each mode keeps its own place.
    auto next = state();
    if (next.isMiniMode) {
        next.miniModePosition = position;
        next.isMoving = false;
        emitState(std::move(next));
        // Without focus, the next click on the mini window is a focus gain.
        auto repository = m_windowManagerRepository;
        co_await repository->unfocus();
    } else {
        next.desktopModePosition = position;
        next.isMoving = false;
        emitState(std::move(next));
    }
}

QCoro::Task<void> DesktopWindowManagerCubit::pinToTop()
{
    QPointer self(this);
    auto repository = m_windowManagerRepository;
    // The new value is the negation of the state read before the await. State changes only after
    // the window flag has been set.
    const bool pinned = !state().isPinnedToTop;
    co_await repository->setAlwaysOnTop(pinned);
    if (!self || isClosed())
        co_return;
    emitState(copyWith(state(), &DesktopWindowManagerState::isPinnedToTop, pinned));
}

void DesktopWindowManagerCubit::onWindowMove()
{
    // isMoving stays true until windowMoveEnded clears it, and it suppresses focus-driven switches
    // in between.
    emitIfOpen(copyWith(state(), &DesktopWindowManagerState::isMoving, true));
}

void DesktopWindowManagerCubit::onWindowMoveEnded(QPointF position)
{
    runDetached(windowMoveEnded(position));
}

void DesktopWindowManagerCubit::onWindowSizeChanged(QSizeF size)
{
    // The reported frame size becomes the size the next desktop switch restores and the one the
    // mini mode choice uses.
    emitIfOpen(copyWith(state(), &DesktopWindowManagerState::previousDesktopSize, size));
}

void DesktopWindowManagerCubit::onWindowFocusChanged(bool isFocused)
{
    runDetached(windowFocusChanged(isFocused));
}

void DesktopWindowManagerCubit::onGoToMiniModeTap()
{
    runDetached(goToMiniModeTask(true));
}

void DesktopWindowManagerCubit::onPinToTopTap()
{
    runDetached(pinToTop());
}

void DesktopWindowManagerCubit::onAuthScreenOpened()
{
    runDetached(m_windowManagerRepository->setTitleBarShown(false));
}

void DesktopWindowManagerCubit::onDesktopScreenOpened()
{
    runDetached(m_windowManagerRepository->setTitleBarShown(true));
}

void DesktopWindowManagerCubit::goToDesktopMode(bool openDrawerMenu)
{
    runDetached(goToDesktopModeTask(openDrawerMenu));
}

void DesktopWindowManagerCubit::goToDesktopModeAt(const QString& routeName)
{
    // A name that does not resolve, or that resolves to any route other than the four desktop
    // pages, is logged and ignored.
    const auto route = routeByName(routeName.toStdString());
    const bool desktopPage = route && (*route == TalkRoute || *route == TextRoute || *route == HistoryRoute || *route == NewsRoute);
    if (!desktopPage) {
        LogService::e("No desktop page named " + routeName.toStdString());
        return;
    }
    runDetached(goToDesktopModeTask(false, *route));
}

void DesktopWindowManagerCubit::onActionButtonClick()
{
    // Reported before the button's own action, so a pending waitForNextClick can tell the click
    // came from a button.
    m_preventFromResizeClickController->onActionButtonClick();
}

// Each effect alternative becomes its own signal. The route name is built with its explicit length
// because it is a string_view.
void DesktopWindowManagerCubit::publishEffect(const DesktopWindowManagerEffect& effect)
{
    if (const auto* mini = std::get_if<GoToMiniScreen>(&effect))
        emit goToMiniScreen(QString::fromUtf8(enumName(mini->miniDisplayMode).data()));
    else if (const auto* desktop = std::get_if<GoToDesktopScreen>(&effect))
        emit goToDesktopScreen(QString::fromUtf8(desktop->route.name.data(), qsizetype(desktop->route.name.size())),
                               desktop->openDrawerMenu);
}

void DesktopWindowManagerCubit::close()
{
    // The subscriptions are cancelled first, so no stream callback can emit after the base class
    // has closed.
    m_toolExecutionSubscription.cancel();
    m_authSubscription.cancel();
    m_routeNameSubscription.cancel();
    // Work still running finds itself overtaken and stops; waiting requests wake to see it.
    ++m_latestTransition;
    CubitWithEffects::close();
    // The signal is emitted after closing, so woken waiters see isClosed and end.
    emit transitionFinished();
}

} // namespace tandrel
