#pragma once

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QSizeF>

namespace tandrel {

// The application window, as the window-mode holder drives it. Sizes and positions are those of the
// whole window (title bar included) in logical pixels; positions are its top-left on the screen.
class WindowManagerRepository {
public:
    virtual ~WindowManagerRepository() = default;

    virtual QCoro::Task<void> init() = 0;
    virtual QCoro::Task<QSizeF> getWindowSize() = 0;
    // With addTitleBarHeight the current title-bar height is added to the height.
    virtual QCoro::Task<void> setWindowSize(QSizeF size, bool addTitleBarHeight = false) = 0;
    virtual QCoro::Task<QPointF> getWindowPosition() = 0;
    virtual QCoro::Task<void> setWindowPosition(QPointF offset) = 0;
    virtual QCoro::Task<void> setMinimumSize(QSizeF size) = 0;
    // Width over height; 0 lifts the constraint.
    virtual QCoro::Task<void> setAspectRatio(double ratio) = 0;
    virtual QCoro::Task<void> setAlwaysOnTop(bool onTop) = 0;
    virtual QCoro::Task<void> setResizable(bool resizable) = 0;
    // false: a hidden title bar (a frameless window here).
    virtual QCoro::Task<void> setTitleBarShown(bool shown) = 0;
    virtual QCoro::Task<void> unfocus() = 0;
    // To the top-right corner of the visible area of the display under the mouse pointer (the
    // primary display when none is), keeping the size.
    virtual QCoro::Task<void> alignTopRight() = 0;
};

} // namespace tandrel
