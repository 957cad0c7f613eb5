/*
 * Carries out the window operations on the QQuickWindow the controller holds. Callers pass
 * whole-window (frame) sizes, which are converted to content sizes by subtracting the frame
 * margins. A fixed size is imitated by setting minimum and maximum to the same content size.
 * Changes the window manager applies later go through applyOwnChange, with an action and a
 * predicate that says when the change is visible. m_resizableMargins keeps the resizable frame's
 * margins, and m_frameSize keeps the last frame size asked for, so it can be applied again after a
 * frame redraw.
 */
#include "presentation/window/DesktopWindowManagerRepository.h"

#include "presentation/window/WindowManagerController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include <cmath>

namespace tandrel {

namespace {

// Qt's own "no maximum" (QWINDOWSIZE_MAX, not in its public headers).
constexpr int kMaximumWindowExtent = (1 << 24) - 1;

QSize rounded(QSizeF size)
{
    // lround rounds halves away from zero: 959.5 becomes 960.
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

QPoint rounded(QPointF point)
{
    return {int(std::lround(point.x())), int(std::lround(point.y()))};
}

} // namespace

DesktopWindowManagerRepository::DesktopWindowManagerRepository(std::shared_ptr<WindowManagerController> controller)
    : m_controller(controller ? std::move(controller) : WindowManagerController::shared())
{
}

QQuickWindow* DesktopWindowManagerRepository::window()
{
    return m_controller->ensureWindow();
}

QMargins DesktopWindowManagerRepository::desktopMargins() const
{
    // When the window is fixed, the margins recorded while it was resizable are used, so desktop
    // frame sizes convert the same way in both states.
    if (!m_resizable && m_resizableMargins)
        return *m_resizableMargins;
    return m_controller->window()->frameMargins();
}

QSize DesktopWindowManagerRepository::contentSizeFor(QSizeF frameSize) const
{
    const QMargins margins = desktopMargins();
    const QSize frame = rounded(frameSize);
    // Example: frame 960x600 with margins left 1, right 1, top 30, bottom 1 gives content 958x569.
    // Each side is at least 1.
    return {std::max(1, frame.width() - margins.left() - margins.right()),
            std::max(1, frame.height() - margins.top() - margins.bottom())};
}

void DesktopWindowManagerRepository::applyConstraints(QSize content)
{
    QQuickWindow* w = window();
    // Not resizable: minimum equals maximum equals content, so the window cannot be resized.
    if (!m_resizable) {
        w->setMinimumSize(content);
        w->setMaximumSize(content);
        return;
    }
    w->setMaximumSize(QSize(kMaximumWindowExtent, kMaximumWindowExtent));
    // The minimum is capped at the current content size. Example: content 800x500 and a minimum of
    // 958x569 give 800x500. An empty minimum gives 0x0.
    w->setMinimumSize(m_minimumSize.isEmpty() ? QSize(0, 0) : contentSizeFor(m_minimumSize).boundedTo(content));
}

QCoro::Task<void> DesktopWindowManagerRepository::init()
{
    QPointer<QQuickWindow> w = window();
    // Under X the frame is known only once the window manager has taken the window in; whole
    // window sizes mean nothing before that.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || w->flags().testFlag(Qt::FramelessWindowHint))
        co_return;
    const std::function<void()> nothing = [] {};
    // The predicate also holds once the window is gone, so the wait ends.
    const std::function<bool()> framed = [w] { return !w || (w->isExposed() && !w->frameMargins().isNull()); };
    auto controller = m_controller;
    co_await controller->applyOwnChange(nothing, framed, WindowManagerController::kFrameLimit);
}

QCoro::Task<QSizeF> DesktopWindowManagerRepository::getWindowSize()
{
    // frameGeometry includes the frame, so this is the same kind of size setWindowSize takes
    // without the flag.
    const QSizeF size = window()->frameGeometry().size();
    co_return size;
}

QCoro::Task<void> DesktopWindowManagerRepository::setWindowSize(QSizeF size, bool addTitleBarHeight)
{
    QPointer<QQuickWindow> w = window();
    // With the flag, size is taken as content as it stands and the frame adds its margins.
    // m_frameSize is then cleared, so setResizable does not apply a desktop size again.
    const QSize content = addTitleBarHeight ? rounded(size) : contentSizeFor(size);
    m_frameSize = addTitleBarHeight ? std::nullopt : std::optional<QSizeF>(size);
    // Constraints come before the resize, so the window's limits admit the new content size.
    applyConstraints(content);
    auto controller = m_controller;
    const std::function<void()> change = [w, content] {
        if (w)
            w->resize(content);
    };
    const std::function<bool()> reached = [w, content] { return !w || w->size() == content; };
    co_await controller->applyOwnChange(change, reached);
}

QCoro::Task<QPointF> DesktopWindowManagerRepository::getWindowPosition()
{
    const QPointF position = window()->framePosition();
    co_return position;
}

QCoro::Task<void> DesktopWindowManagerRepository::setWindowPosition(QPointF offset)
{
    QPointer<QQuickWindow> w = window();
    const QPoint target = rounded(offset);
    auto controller = m_controller;
    const std::function<void()> change = [w, target] {
        if (w)
            w->setFramePosition(target);
    };
    const std::function<bool()> reached = [w, target] { return !w || w->framePosition() == target; };
    co_await controller->applyOwnChange(change, reached);
}

QCoro::Task<void> DesktopWindowManagerRepository::setMinimumSize(QSizeF size)
{
    m_minimumSize = size;
    // The minimum is kept as a frame size and converted against the current margins each time
    // constraints are applied.
    applyConstraints(window()->size());
    co_return;
}

QCoro::Task<void> DesktopWindowManagerRepository::setAspectRatio(double ratio)
{
    m_controller->setAspectRatio(ratio);
    co_return;
}

QCoro::Task<void> DesktopWindowManagerRepository::setAlwaysOnTop(bool onTop)
{
    QQuickWindow* w = window();
    // The flag is set only when it differs, so repeated calls change nothing.
    if (w->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        w->setFlag(Qt::WindowStaysOnTopHint, onTop);
    co_return;
}

QCoro::Task<void> DesktopWindowManagerRepository::setResizable(bool resizable)
{
    QPointer<QQuickWindow> w = window();
    const QMargins before = w->frameMargins();
    // Margins are recorded only on the switch from resizable to fixed, and only when known
    // (non-null).
    if (m_resizable && !resizable && !before.isNull())
        m_resizableMargins = before;
    const bool changed = std::exchange(m_resizable, resizable) != resizable;
    applyConstraints(w->size());
    // Example: the mini path clears m_frameSize before setResizable(false) and stops here. The
    // desktop path sets it, so setResizable(true) waits for the redraw.
    if (!changed || !m_frameSize)
        co_return;
    // The window manager may draw the frame anew (with or without its resize handle); the whole
    // window keeps the size asked for last.
    const std::function<void()> nothing = [] {};
    const std::function<bool()> redrawn = [w, before] { return !w || w->frameMargins() != before; };
    auto controller = m_controller;
    co_await controller->applyOwnChange(nothing, redrawn, WindowManagerController::kFrameRedrawLimit);
    // The size is applied again only when the margins did change within the limit and the frame no
    // longer has the requested size.
    if (w && w->frameMargins() != before && w->frameGeometry().size() != rounded(*m_frameSize)) {
        const QSizeF frameSize = *m_frameSize;
        co_await setWindowSize(frameSize);
    }
}

QCoro::Task<void> DesktopWindowManagerRepository::setTitleBarShown(bool shown)
{
    QPointer<QQuickWindow> w = window();
    // Nothing to do when the window is already frameless exactly when the title bar should be
    // hidden.
    if (w->flags().testFlag(Qt::FramelessWindowHint) == !shown)
        co_return;
    const QMargins before = w->frameMargins();
    auto controller = m_controller;
    // The frame changes around the content; the moves that causes are ours.
    const std::function<void()> change = [w, shown] {
        if (w)
            w->setFlag(Qt::FramelessWindowHint, !shown);
    };
    const std::function<bool()> reached = [w, before] { return !w || w->frameMargins() != before; };
    co_await controller->applyOwnChange(change, reached);
}

QCoro::Task<void> DesktopWindowManagerRepository::unfocus()
{
    window();
    m_controller->unfocus();
    co_return;
}

QCoro::Task<void> DesktopWindowManagerRepository::alignTopRight()
{
    QQuickWindow* w = window();
    // The screen under the cursor is used, or the primary screen when none is found.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QSize frame = w->frameGeometry().size();
    // Example: an available area at x 0 with width 1920 and a frame 400 wide gives x 1520, at the
    // area's top.
    const QPointF target(area.x() + area.width() - frame.width(), area.y());
    co_await setWindowPosition(target);
}

} // namespace tandrel
