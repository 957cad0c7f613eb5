#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The platform's directory picker as the directory row uses it. A request carries only the
// initial directory; the answer is `picked` with the chosen path, or `cancelled`.
class FolderPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FolderPicker is an interface; the settings screen hands in an implementation")

public:
    using QObject::QObject;
    Q_INVOKABLE virtual void open(const QString& initialDirectory) = 0;

signals:
    void picked(const QString& path);
    void cancelled();
};

} // namespace tandrel
