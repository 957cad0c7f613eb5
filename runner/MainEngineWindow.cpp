#include "MainEngineWindow.h"

#include "GeneratedPluginRegistrant.h"

namespace tandrel::runner {

void MainEngineWindow::awakeFromNib(PluginRegistry& registry)
{
    if (!m_window)
        return;
    // The engine's content is in the window already; its frame is what the declaration set.
    m_declared = m_window->geometry();
    m_window->setGeometry(m_declared);
    RegisterGeneratedPlugins(registry);
}

} // namespace tandrel::runner
