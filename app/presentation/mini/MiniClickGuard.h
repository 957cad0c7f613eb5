#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tandrel {

// QML's way to the click guard of the mini window: every button of the mini screen reports its
// click here first, so the focus gain the click causes does not also switch the window. The root
// view hands in the container's `PreventFromResizeClickController` through `setHandler`.
class MiniClickGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MiniClickGuard(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void onActionButtonClick();

    static void setHandler(std::function<void()> onActionButtonClick);
};

} // namespace tandrel
