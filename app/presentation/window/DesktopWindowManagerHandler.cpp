/*
 * Binds the window-mode cubit by name and connects it to the window it sits in. The controller
 * attaches to the window when the item enters a scene. On completion, a listener holding the cubit
 * and the controller is registered, so window events reach the cubit. The destructor removes that
 * listener again.
 */
#include "presentation/window/DesktopWindowManagerHandler.h"

#include "core/log/LogService.h"
#include "presentation/window/DesktopWindowListener.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/WindowManagerController.h"

#include <QQuickWindow>

namespace tandrel {

DesktopWindowManagerHandler::DesktopWindowManagerHandler(QQuickItem* parent)
    : BlocScope(parent), m_controller(WindowManagerController::shared())
{
    setBloc(QStringLiteral("DesktopWindowManagerCubit"));
}

DesktopWindowManagerHandler::~DesktopWindowManagerHandler()
{
    // The listener is removed before the unique_ptr frees it, so the controller never calls a
    // freed listener.
    if (m_listener)
        m_controller->removeListener(m_listener.get());
}

void DesktopWindowManagerHandler::setController(std::shared_ptr<WindowManagerController> controller)
{
    // Once the listener is registered with the current controller, a later controller is ignored.
    if (m_listener)
        return;
    m_controller = std::move(controller);
    // If the item already sits in a window, its scene change has passed, so the new controller is
    // attached here.
    if (window())
        m_controller->attach(window());
}

void DesktopWindowManagerHandler::itemChange(ItemChange change, const ItemChangeData& data)
{
    BlocScope::itemChange(change, data);
    // The window is known before any holder starts: the item enters it when QML creates it.
    if (change == ItemSceneChange && data.window)
        m_controller->attach(data.window);
}

void DesktopWindowManagerHandler::componentComplete()
{
    BlocScope::componentComplete();
    auto* cubit = qobject_cast<DesktopWindowManagerCubit*>(boundBloc());
    // If the bind failed or gave another type, no listener is created, and window events never
    // reach a cubit.
    if (!cubit) {
        LogService::e("The window-mode holder could not be bound");
        return;
    }
    emit cubitChanged();
    m_listener = std::make_unique<DesktopWindowListener>(cubit, m_controller);
    m_controller->addListener(m_listener.get());
}

} // namespace tandrel
