#pragma once

#include "core/repositories/WindowManagerRepository.h"

#include <QMargins>
#include <QSizeF>

#include <memory>
#include <optional>

class QQuickWindow;

namespace tandrel {

class WindowManagerController;

// The window repository on the application's QQuickWindow. Sizes and positions are the frame's
// (decorations included). A hidden title bar is a frameless window; the aspect ratio is applied
// when a user resize ends; the minimum size holds for the user's resizes, not for ours.
class DesktopWindowManagerRepository : public WindowManagerRepository {
public:
    explicit DesktopWindowManagerRepository(std::shared_ptr<WindowManagerController> controller = {});

    QCoro::Task<void> init() override;
    QCoro::Task<QSizeF> getWindowSize() override;
    // With addTitleBarHeight the decorations go on top of the size, so the content gets all of it.
    QCoro::Task<void> setWindowSize(QSizeF size, bool addTitleBarHeight = false) override;
    QCoro::Task<QPointF> getWindowPosition() override;
    QCoro::Task<void> setWindowPosition(QPointF offset) override;
    QCoro::Task<void> setMinimumSize(QSizeF size) override;
    QCoro::Task<void> setAspectRatio(double ratio) override;
    QCoro::Task<void> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<void> setResizable(bool resizable) override;
    QCoro::Task<void> setTitleBarShown(bool shown) override;
    QCoro::Task<void> unfocus() override;
    QCoro::Task<void> alignTopRight() override;

private:
    QQuickWindow* window();
    // The content's limits for a content of this size: fixed when not resizable, else the
    // minimum (never above the content we set ourselves).
    void applyConstraints(QSize content);
    QSize contentSizeFor(QSizeF frameSize) const;
    // Whole-window sizes are the desktop window's: measured against its resizable frame.
    QMargins desktopMargins() const;

    std::shared_ptr<WindowManagerController> m_controller;
    QSizeF m_minimumSize{0, 0};
    // The whole-window size asked for last, while the content has not been sized by itself since.
    std::optional<QSizeF> m_frameSize;
    // The frame of the resizable window (some window managers draw a resize handle only then).
    std::optional<QMargins> m_resizableMargins;
    bool m_resizable = true;
};

} // namespace tandrel
