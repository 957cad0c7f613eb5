#include "presentation/window/WindowManagerController.h"

#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>

#ifdef TANDREL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tandrel {

// Sees X focus events before Qt does. Qt waits 100 ms after a focus-out for a focus-in on another
// of its windows before it reports the window inactive; this waits a much shorter moment.
class WindowManagerController::FocusFilter : public QAbstractNativeEventFilter {
public:
    explicit FocusFilter(WindowManagerController& controller) : m_controller(controller) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
#ifdef TANDREL_HAVE_XCB
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto type = event->response_type & ~0x80;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
            return false;
        auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
        if (!isOurs(focus->event))
            return false;
        // The window manager holds the keyboard while the user drags or resizes the frame: the
        // gesture has begun, and the focus-out that Qt reports for the grab is no blur.
        if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                if (type == XCB_FOCUS_OUT && focus->mode == XCB_NOTIFY_MODE_GRAB)
                    m_controller.onNativeGrab();
                else if (type == XCB_FOCUS_IN && focus->mode == XCB_NOTIFY_MODE_UNGRAB)
                    m_controller.onNativeUngrab();
            }
            return false;
        }
        // Moves inside the window are not focus changes.
        if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        if (type == XCB_FOCUS_OUT)
            m_controller.onNativeFocusOut();
        else
            m_controller.onNativeFocusIn();
#else
        (void)eventType;
        (void)message;
#endif
        return false;
    }

private:
    static bool isOurs(quint32 windowId)
    {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && window->winId() == windowId)
                return true;
        return false;
    }

    WindowManagerController& m_controller;
};

WindowManagerController::WindowManagerController(QObject* parent) : QObject(parent)
{
    m_blurSettle.setSingleShot(true);
    m_blurSettle.setInterval(kBlurSettle);
    connect(&m_blurSettle, &QTimer::timeout, this, [this] {
        if (std::exchange(m_appFocused, false))
            notify(&WindowListener::onWindowBlur);
    });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_focusFilter = std::make_unique<FocusFilter>(*this);
        QCoreApplication::instance()->installNativeEventFilter(m_focusFilter.get());
    }
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kUserGestureQuietTime);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        // A drag held still is not over until the window manager lets go.
        if (!m_grabbed)
            runDetached(endUserGesture());
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_focusConnection =
            connect(app, &QGuiApplication::focusWindowChanged, this, &WindowManagerController::onFocusWindowChanged);
        m_appFocused = QGuiApplication::focusWindow() != nullptr;
    }
}

WindowManagerController::~WindowManagerController()
{
    if (m_focusFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_focusFilter.get());
}

void WindowManagerController::onNativeFocusOut()
{
    m_blurSettle.start();
}

void WindowManagerController::onNativeFocusIn()
{
    // The focus stayed with us (our folder picker, or back to the window).
    m_blurSettle.stop();
}

void WindowManagerController::onNativeGrab()
{
    if (m_grabbed || !m_window || !m_appFocused)
        return;
    m_grabbed = true;
    m_blurSettle.stop();
    // Announced at once: the focus gain of the press that began the drag must not switch modes.
    if (!m_moving && !m_resizing) {
        m_moving = true;
        notify(&WindowListener::onWindowMove);
    }
}

void WindowManagerController::onNativeUngrab()
{
    if (!std::exchange(m_grabbed, false))
        return;
    // The gesture ends once the window manager's last geometry change has come.
    if (m_moving || m_resizing)
        m_quiet.start();
}

std::shared_ptr<WindowManagerController> WindowManagerController::shared()
{
    static std::shared_ptr<WindowManagerController> controller = std::make_shared<WindowManagerController>();
    return controller;
}

void WindowManagerController::attach(QQuickWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!window)
        return;
    m_lastGeometry = window->geometry();
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, this, &WindowManagerController::onGeometryChanged);
}

QQuickWindow* WindowManagerController::window() const
{
    return m_window;
}

QQuickWindow* WindowManagerController::ensureWindow()
{
    if (!m_window) {
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(candidate)) {
                attach(quick);
                break;
            }
        }
    }
    if (!m_window)
        throw StateError("The application has no window to manage");
    return m_window;
}

void WindowManagerController::addListener(WindowListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void WindowManagerController::removeListener(WindowListener* listener)
{
    std::erase(m_listeners, listener);
}

void WindowManagerController::notify(void (WindowListener::*event)())
{
    // A listener may remove itself while it is told.
    const auto listeners = m_listeners;
    for (WindowListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            (listener->*event)();
}

QCoro::Task<void> WindowManagerController::applyOwnChange(const std::function<void()>& change,
                                                          const std::function<bool()>& reached,
                                                          std::chrono::milliseconds limit)
{
    QPointer self(this);
    ensureWindow();
    ++m_ownChanges;
    change();
    QElapsedTimer waited;
    waited.start();
    // The window system answers later; wait for it so the next step reads the new geometry. (A
    // short poll: awaiting a signal with a time limit can resume twice when both come at once.)
    while (self && !reached() && waited.elapsed() < limit.count()) {
        auto tick = delay(kOwnChangePoll);
        co_await std::move(tick);
    }
    if (!self)
        co_return;
    --m_ownChanges;
    // Window managers echo a change more than once; those echoes are ours too.
    m_ownChangeSeen = true;
    m_sinceOwnChange.start();
    if (m_window)
        m_lastGeometry = m_window->geometry();
}

void WindowManagerController::onGeometryChanged()
{
    emit geometryChanged();
    if (!m_window)
        return;
    const QRect geometry = m_window->geometry();
    if (geometry == m_lastGeometry)
        return;
    const bool resized = geometry.size() != m_lastGeometry.size();
    m_lastGeometry = geometry;
    if (m_ownChanges > 0 || (m_ownChangeSeen && m_sinceOwnChange.elapsed() < kOwnChangeTail.count()))
        return;
    if (resized) {
        m_resizing = true;
    } else if (!m_moving && !m_resizing) {
        m_moving = true;
        notify(&WindowListener::onWindowMove);
    }
    m_quiet.start();
}

QCoro::Task<void> WindowManagerController::endUserGesture()
{
    QPointer self(this);
    const bool resized = std::exchange(m_resizing, false);
    const bool moved = std::exchange(m_moving, false);
    if (resized && m_aspectRatio > 0 && m_window) {
        QQuickWindow* window = m_window;
        const QSize size = window->size();
        QSize target = size;
        if (size.height() > 0 && std::abs(double(size.width()) / size.height() - m_aspectRatio) > 0.005) {
            target.setHeight(int(std::lround(size.width() / m_aspectRatio)));
            if (target.height() < window->minimumHeight()) {
                target.setHeight(window->minimumHeight());
                target.setWidth(int(std::lround(target.height() * m_aspectRatio)));
            }
        }
        if (target != size) {
            QPointer<QQuickWindow> guarded(window);
            const std::function<void()> change = [guarded, target] {
                if (guarded)
                    guarded->resize(target);
            };
            const std::function<bool()> reached = [guarded, target] { return !guarded || guarded->size() == target; };
            co_await applyOwnChange(change, reached);
            if (!self)
                co_return;
        }
    }
    if (resized)
        notify(&WindowListener::onWindowResized);
    if (moved)
        notify(&WindowListener::onWindowMoved);
}

void WindowManagerController::onFocusWindowChanged(QWindow* focused)
{
    if (focused)
        m_blurSettle.stop();
    // The window manager's grab during a drag takes the focus only for the drag.
    if (m_grabbed && !focused)
        return;
    // On X the blur may have been reported already, from the focus-out itself.
    const bool hadFocus = std::exchange(m_appFocused, focused != nullptr);
    if (hadFocus && !focused)
        notify(&WindowListener::onWindowBlur);
    else if (!hadFocus && focused && focused == m_window)
        notify(&WindowListener::onWindowFocus);
    // Focus moving between our own windows changes nothing.
}

#ifdef TANDREL_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// The topmost window of another application, by the window manager's stacking list.
xcb_window_t topmostOtherWindow(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t stacking = atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_NONE)
        return XCB_NONE;
    auto cookie = xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32)
        return XCB_NONE;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    for (int i = count - 1; i >= 0; --i) {
        bool ours = false;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && window->winId() == windows[i])
                ours = true;
        if (!ours)
            return windows[i];
    }
    return XCB_NONE;
}

} // namespace
#endif

void WindowManagerController::unfocus()
{
    if (!m_window)
        return;
#ifdef TANDREL_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Window managers give a focus set to nobody straight back to the last window, ours; so the
    // focus goes to the application below, as the user would move it.
    const xcb_window_t other = screen ? topmostOtherWindow(connection, screen->root) : XCB_NONE;
    if (other != XCB_NONE) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = other;
        message.type = atom(connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // asked for by a tool, not by the application itself
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
#endif
}

} // namespace tandrel
