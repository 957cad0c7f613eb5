/*
 * Opens Qt Quick Dialogs' FolderDialog for QML and reports the result through FolderPicker's
 * picked and cancelled signals. The dialog is created lazily from an inline QML snippet in this
 * object's own engine and context, then kept for later requests. A failure to create or show it is
 * reported as cancelled, so a caller waiting for one of the two signals still gets an answer.
 */
#include "presentation/settings/PlatformFolderPicker.h"

#include "core/log/LogService.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tandrel {

QObject* PlatformFolderPicker::ensureDialog()
{
    if (m_dialog)
        return m_dialog;
    // A picker created outside a QML engine cannot build the dialog, and open then reports
    // cancelled.
    QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine);
    component.setData("import QtQuick.Dialogs\nFolderDialog {}", QUrl());
    QObject* dialog = component.create(qmlContext(this));
    if (!dialog) {
        LogService::w("The folder dialog is not available", component.errorString().toStdString());
        return nullptr;
    }
    // Parenting the dialog and setting C++ ownership stop the JavaScript garbage collector from
    // deleting it. The QPointer clears itself if the dialog is destroyed anyway.
    dialog->setParent(this);
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // String-based connections are used because the dialog's type is known only at run time.
    connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
    connect(dialog, SIGNAL(rejected()), this, SIGNAL(cancelled()));
    m_dialog = dialog;
    return dialog;
}

void PlatformFolderPicker::open(const QString& initialDirectory)
{
    QObject* dialog = ensureDialog();
    if (!dialog) {
        emit cancelled();
        return;
    }
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(initialDirectory));
    // The dialog is attached to a window only when this picker's parent is a QQuickItem that has
    // one.
    if (auto* item = qobject_cast<QQuickItem*>(parent()); item && item->window())
        dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(item->window()));
    QMetaObject::invokeMethod(dialog, "open");
    // Without a native dialog Qt falls back to its own, which needs Qt.labs.folderlistmodel; when
    // neither is there nothing opens, and the request ends like a cancelled one.
    if (!dialog->property("visible").toBool()) {
        LogService::w("No folder dialog could be shown");
        emit cancelled();
    }
}

void PlatformFolderPicker::onAccepted()
{
    if (!m_dialog)
        return;
    // A selected URL that is not a local file is reported as cancelled rather than picked.
    const QUrl folder = m_dialog->property("selectedFolder").toUrl();
    if (folder.isLocalFile())
        emit picked(folder.toLocalFile());
    else
        emit cancelled();
}

} // namespace tandrel
