#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace tandrel {

// QML's way to the click guard of the mini window: every button of the mini screen reports its
// click here first, so the focus gain the click causes does not also switch the window. The guard
// is the container's `PreventFromResizeClickController`, found through the provider above the
// reporting item.
class MiniClickGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr auto kFailure = "The click guard failed";

    explicit MiniClickGuard(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void onActionButtonClick(QQuickItem* from);
};

} // namespace tandrel
