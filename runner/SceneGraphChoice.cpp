#include "SceneGraphChoice.h"

#include "core/platform/EnvironmentSwitch.h"

#include <QGuiApplication>
#include <QQuickWindow>

#ifdef TANDREL_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <cstring>

namespace tandrel::runner {

bool prefersSoftwareSceneGraph(const GraphicsFacts& facts)
{
    if (facts.backendChosen || !facts.x11)
        return false;
    return facts.softwareGlForced || !facts.directRendering;
}

GraphicsFacts probeGraphics()
{
    GraphicsFacts facts;
    facts.softwareGlForced = environmentSwitch("LIBGL_ALWAYS_SOFTWARE");
    facts.backendChosen = environmentSwitch("QT_QUICK_BACKEND") || environmentSwitch("QSG_RHI_BACKEND");
#ifdef TANDREL_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return facts;
    facts.x11 = true;
    // Both questions go out before either answer is read: one round trip.
    const char* names[] = {"DRI3", "DRI2"};
    xcb_query_extension_cookie_t cookies[2];
    for (int i = 0; i < 2; ++i)
        cookies[i] = xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    for (auto cookie : cookies) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        facts.directRendering = facts.directRendering || (reply && reply->present);
        std::free(reply);
    }
#endif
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
