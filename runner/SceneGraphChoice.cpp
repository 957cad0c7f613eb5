/*
 * Gathers environment switches and the X server's direct-rendering answer into GraphicsFacts. When
 * only processor rendering is left on X, it switches Qt Quick to its software renderer before any
 * window exists.
 */
#include "SceneGraphChoice.h"

#include "DisplayProbe.h"

#include "core/platform/EnvironmentSwitch.h"

#include <QQuickWindow>

namespace tandrel::runner {

bool prefersSoftwareSceneGraph(const GraphicsFacts& facts)
{
    // An explicit backend choice, or not being on X, leaves Qt's default in place.
    if (facts.backendChosen || !facts.x11)
        return false;
    return facts.softwareGlForced || !facts.directRendering;
}

GraphicsFacts probeGraphics()
{
    GraphicsFacts facts;
    facts.softwareGlForced = environmentSwitch("LIBGL_ALWAYS_SOFTWARE");
    facts.backendChosen = environmentSwitch("QT_QUICK_BACKEND") || environmentSwitch("QSG_RHI_BACKEND");
    if (const auto direct = x11DirectRendering()) {
        facts.x11 = true;
        facts.directRendering = *direct;
    }
    return facts;
}

bool chooseSceneGraph()
{
    if (!prefersSoftwareSceneGraph(probeGraphics()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace tandrel::runner
