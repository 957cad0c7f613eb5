#pragma once

#include <QPointer>
#include <QRect>
#include <QWindow>

namespace tandrel::runner {

class PluginRegistry;

// The main window as the runner sees it: the application's first top-level window, which hosts
// its QML engine. Adds no state of its own.
class MainEngineWindow {
public:
    explicit MainEngineWindow(QWindow* window) : m_window(window) {}

    // Once, when the window is first shown: keeps the geometry its declaration gave it (putting
    // the content in place must not resize or move it), then registers the platform plug-ins.
    void awakeFromNib(PluginRegistry& registry);

    QWindow* window() const { return m_window; }
    QRect declaredGeometry() const { return m_declared; }

private:
    QPointer<QWindow> m_window;
    QRect m_declared;
};

} // namespace tandrel::runner
