#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QQuickWindow;
class QWindow;

namespace tandrel {

// What the window-management facility tells its listeners.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // A move by the user has begun.
    virtual void onWindowMove() {}
    // A move by the user has ended.
    virtual void onWindowMoved() {}
    // A resize by the user has ended (the aspect ratio, if any, already applied).
    virtual void onWindowResized() {}
    virtual void onWindowFocus() {}
    virtual void onWindowBlur() {}
};

// The window-management facility of the application's one window. It knows which geometry changes
// it made itself; every other move or resize is the user's, and one ends after a short quiet
// time, since the window system reports no end of a drag. Focus moving between our own windows
// (the folder picker) is neither a blur nor a focus gain.
class WindowManagerController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kUserGestureQuietTime{250};
    // How long a change we asked for may take to show, and how long its echoes may trail.
    static constexpr std::chrono::milliseconds kOwnChangeLimit{500};
    static constexpr std::chrono::milliseconds kOwnChangeTail{80};
    static constexpr std::chrono::milliseconds kOwnChangePoll{4};
    // On X, how long a focus-out waits for a focus-in on another of our windows before it is a
    // blur (Qt itself waits 100 ms before it reports the window inactive).
    static constexpr std::chrono::milliseconds kBlurSettle{20};
    // How long a frame may take to be drawn anew after the window's limits changed.
    static constexpr std::chrono::milliseconds kFrameRedrawLimit{200};
    // How long a new window may wait for the window manager's frame.
    static constexpr std::chrono::milliseconds kFrameLimit{2000};

    explicit WindowManagerController(QObject* parent = nullptr);
    ~WindowManagerController() override;

    // The process-wide controller the repository and the window-mode handler share.
    static std::shared_ptr<WindowManagerController> shared();

    // The application's window; the handler attaches the one it sits in.
    void attach(QQuickWindow* window);
    QQuickWindow* window() const;
    // The attached window, else the application's first Quick window; StateError when none.
    QQuickWindow* ensureWindow();

    void addListener(WindowListener* listener);
    void removeListener(WindowListener* listener);

    // Runs `change` on the window as our own and waits until `reached` holds (or the limit
    // passes); the geometry changes it causes are not reported as the user's.
    // Both are the caller's, who awaits this.
    QCoro::Task<void> applyOwnChange(const std::function<void()>& change, const std::function<bool()>& reached,
                                     std::chrono::milliseconds limit = kOwnChangeLimit);

    // Width over height applied when a user resize ends; 0 for none.
    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    double aspectRatio() const { return m_aspectRatio; }

    // Takes the keyboard focus away from the window (X11: to nobody).
    void unfocus();

    bool isUserMoving() const { return m_moving; }
    bool isUserResizing() const { return m_resizing; }

signals:
    // Any geometry change of the window, ours or the user's.
    void geometryChanged();

private:
    // The X focus events of our windows, as the native filter sees them.
    void onNativeFocusOut();
    void onNativeFocusIn();
    // The window manager took the keyboard for a move or resize of the frame, and gave it back.
    void onNativeGrab();
    void onNativeUngrab();

    class FocusFilter;
    void onGeometryChanged();
    void onFocusWindowChanged(QWindow* focused);
    QCoro::Task<void> endUserGesture();
    void notify(void (WindowListener::*event)());

    QPointer<QQuickWindow> m_window;
    std::vector<WindowListener*> m_listeners;
    QRect m_lastGeometry;
    bool m_appFocused = false;
    bool m_moving = false;
    bool m_resizing = false;
    bool m_grabbed = false;
    int m_ownChanges = 0;
    QElapsedTimer m_sinceOwnChange;
    bool m_ownChangeSeen = false;
    QTimer m_quiet;
    double m_aspectRatio = 0;
    QMetaObject::Connection m_focusConnection;
    QTimer m_blurSettle;
    std::unique_ptr<FocusFilter> m_focusFilter;
};

} // namespace tandrel
