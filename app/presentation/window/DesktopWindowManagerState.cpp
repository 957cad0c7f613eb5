/*
 * Turns the window state and its points and sizes into readable text. toString writes each field
 * as "name: value" and writes an absent optional as null. The two public helpers wrap coordinates
 * in Offset(...) and Size(...), and both use one shared number formatter.
 */
#include "presentation/window/DesktopWindowManagerState.h"

#include <charconv>
#include <cmath>

namespace tandrel {

namespace {

// Whole numbers keep one decimal ("960.0"), others their shortest exact form.
std::string number(double value)
{
    // A finite whole number below 1e15 prints in fixed form with one decimal, so 960 becomes
    // "960.0", and that length always fits the 32-byte buffer. Fractions such as 20.5, infinities
    // and NaN take the shortest round-trip form instead.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
        return {buffer, end};
    }
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return {buffer, end};
}

std::string boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::string offsetText(const QPointF& point)
{
    return "Offset(" + number(point.x()) + ", " + number(point.y()) + ")";
}

std::string sizeText(const QSizeF& size)
{
    return "Size(" + number(size.width()) + ", " + number(size.height()) + ")";
}

std::string DesktopWindowManagerState::toString() const
{
    // The route name is written bare, without quotes.
    return "DesktopWindowManagerState(isMiniMode: " + boolText(isMiniMode) +
           ", miniModePosition: " + (miniModePosition ? offsetText(*miniModePosition) : std::string("null")) +
           ", desktopModePosition: " + offsetText(desktopModePosition) +
           ", previousDesktopSize: " + sizeText(previousDesktopSize) + ", isMoving: " + boolText(isMoving) +
           ", isPinnedToTop: " + boolText(isPinnedToTop) + ", isAuthorized: " + boolText(isAuthorized) +
           ", currentRouteName: " + (currentRouteName ? *currentRouteName : std::string("null")) + ")";
}

} // namespace tandrel
