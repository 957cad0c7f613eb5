/*
 * Passes each window event on to the window-mode cubit, doing nothing once the cubit is gone or
 * closed. The QPointer turns to null when the cubit is destroyed. The two events that carry data
 * read the current frame position or frame size from the controller's window, and are dropped when
 * there is no window.
 */
#include "presentation/window/DesktopWindowListener.h"

#include "presentation/window/DesktopWindowManagerCubit.h"

#include <QQuickWindow>

namespace tandrel {

DesktopWindowListener::DesktopWindowListener(DesktopWindowManagerCubit* cubit,
                                             std::shared_ptr<WindowManagerController> controller)
    : m_cubit(cubit), m_controller(std::move(controller))
{
}

void DesktopWindowListener::onWindowMove()
{
    if (m_cubit && !m_cubit->isClosed())
        m_cubit->onWindowMove();
}

void DesktopWindowListener::onWindowMoved()
{
    auto* window = m_controller->window();
    // framePosition includes the window frame, which matches the frame-based positions the
    // repository sets.
    if (m_cubit && !m_cubit->isClosed() && window)
        m_cubit->onWindowMoveEnded(QPointF(window->framePosition()));
}

void DesktopWindowListener::onWindowResized()
{
    auto* window = m_controller->window();
    if (m_cubit && !m_cubit->isClosed() && window)
        m_cubit->onWindowSizeChanged(QSizeF(window->frameGeometry().size()));
}

void DesktopWindowListener::onWindowFocus()
{
    if (m_cubit && !m_cubit->isClosed())
        m_cubit->onWindowFocusChanged(true);
}

void DesktopWindowListener::onWindowBlur()
{
    if (m_cubit && !m_cubit->isClosed())
        m_cubit->onWindowFocusChanged(false);
}

} // namespace tandrel
