#pragma once

#include "core/json/JsonCodec.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <string>

namespace tandrel {

// Points and sizes of the window as the state's JSON writes them.
template <>
struct JsonCodec<QPointF> {
    static QPointF read(const Json& v, std::string_view where)
    {
        if (!v.is_object())
            json::throwNotObject(where, v);
        return {json::require<double>(v, "dx"), json::require<double>(v, "dy")};
    }
    static Json write(const QPointF& p) { return Json{{"dx", p.x()}, {"dy", p.y()}}; }
};

template <>
struct JsonCodec<QSizeF> {
    static QSizeF read(const Json& v, std::string_view where)
    {
        if (!v.is_object())
            json::throwNotObject(where, v);
        return {json::require<double>(v, "width"), json::require<double>(v, "height")};
    }
    static Json write(const QSizeF& s) { return Json{{"width", s.width()}, {"height", s.height()}}; }
};

// Where the window is and which mode it is in. Sizes and positions are those of the whole window
// in logical pixels.
struct DesktopWindowManagerState {
    bool isMiniMode = false;
    // Absent until the first switch to mini mode.
    std::optional<QPointF> miniModePosition;
    QPointF desktopModePosition{0, 0};
    // The desktop size to return to; it also picks the mini display mode.
    QSizeF previousDesktopSize{960, 600};
    bool isMoving = false;
    bool isPinnedToTop = true;
    bool isAuthorized = false;
    std::optional<std::string> currentRouteName;

    static constexpr auto jsonFields()
    {
        using S = DesktopWindowManagerState;
        return std::tuple{field("isMiniMode", &S::isMiniMode),
                          field("miniModePosition", &S::miniModePosition),
                          field("desktopModePosition", &S::desktopModePosition),
                          field("previousDesktopSize", &S::previousDesktopSize),
                          field("isMoving", &S::isMoving),
                          field("isPinnedToTop", &S::isPinnedToTop),
                          field("isAuthorized", &S::isAuthorized),
                          field("currentRouteName", &S::currentRouteName)};
    }
    bool operator==(const DesktopWindowManagerState&) const = default;

    // "DesktopWindowManagerState(isMiniMode: false, miniModePosition: null, ...)"
    std::string toString() const;
};

// "Offset(10.0, 20.5)", "Size(960.0, 600.0)": the toolkit's own forms.
std::string offsetText(const QPointF& point);
std::string sizeText(const QSizeF& size);

} // namespace tandrel
