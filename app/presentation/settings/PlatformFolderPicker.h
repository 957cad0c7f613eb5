#pragma once

#include "presentation/theme/FolderPicker.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The system's folder dialog (Qt Quick Dialogs' FolderDialog: native where the platform has
// one). Declared inside an item, it opens over that item's window.
class PlatformFolderPicker : public FolderPicker {
    Q_OBJECT
    QML_ELEMENT
    // The interface is not creatable from QML; this implementation is.
    Q_CLASSINFO("QML.Creatable", "true")

public:
    using FolderPicker::FolderPicker;
    Q_INVOKABLE void open(const QString& initialDirectory) override;
    // The dialog of the last request, for tests.
    QObject* dialog() const { return m_dialog; }

private slots:
    void onAccepted();

private:
    QObject* ensureDialog();

    QPointer<QObject> m_dialog;
};

} // namespace tandrel
