#pragma once

#include "presentation/bloc_hooks/BlocScope.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tandrel {

class DesktopWindowListener;
class WindowManagerController;

// Binds the window-mode holder for the life of the application, so every screen below finds it,
// and feeds it the events of the window it sits in. Its children are shown unchanged.
class DesktopWindowManagerHandler : public BlocScope {
    Q_OBJECT
    QML_ELEMENT
    // The holder it bound (for the screens: BlocHooks.useBloc finds it as well).
    Q_PROPERTY(QObject* cubit READ cubit NOTIFY cubitChanged)

public:
    explicit DesktopWindowManagerHandler(QQuickItem* parent = nullptr);
    ~DesktopWindowManagerHandler() override;

    QObject* cubit() const { return boundBloc(); }
    // The facility it listens to; the shared one unless a test gives its own before completion.
    void setController(std::shared_ptr<WindowManagerController> controller);

signals:
    void cubitChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    std::shared_ptr<WindowManagerController> m_controller;
    std::unique_ptr<DesktopWindowListener> m_listener;
};

} // namespace tandrel
