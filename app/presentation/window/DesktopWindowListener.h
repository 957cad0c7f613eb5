#pragma once

#include "presentation/window/WindowManagerController.h"

#include <QPointer>

#include <memory>

namespace tandrel {

class DesktopWindowManagerCubit;

// Forwards the window's events to the window-mode holder: a move begun, a move ended (with the
// window's position), a user resize ended (with its size), focus and blur.
class DesktopWindowListener : public WindowListener {
public:
    DesktopWindowListener(DesktopWindowManagerCubit* cubit, std::shared_ptr<WindowManagerController> controller);

    void onWindowMove() override;
    void onWindowMoved() override;
    void onWindowResized() override;
    void onWindowFocus() override;
    void onWindowBlur() override;

private:
    QPointer<DesktopWindowManagerCubit> m_cubit;
    std::shared_ptr<WindowManagerController> m_controller;
};

} // namespace tandrel
