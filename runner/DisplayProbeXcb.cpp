/*
 * Asks the X server, through the Qt GUI application's xcb connection, whether it offers the DRI3
 * or DRI2 extension. Either one counts as direct rendering. Without a GUI application or an X
 * connection it answers nothing.
 */
#include "DisplayProbe.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tandrel::runner {

std::optional<bool> x11DirectRendering()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // Both questions go out before either answer is read: one round trip.
    const char* names[] = {"DRI3", "DRI2"};
    xcb_query_extension_cookie_t cookies[2];
    for (int i = 0; i < 2; ++i)
        cookies[i] = xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    bool direct = false;
    for (auto cookie : cookies) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        // A missing reply counts as absent, and one present extension is enough.
        direct = direct || (reply && reply->present);
        std::free(reply);
    }
    return direct;
}

} // namespace tandrel::runner
