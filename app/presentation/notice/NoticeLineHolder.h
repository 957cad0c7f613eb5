#pragma once

#include "core/streams/Subscription.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

// The state of the window's notice line: the text of the current problems (empty when none),
// following every change while the line is shown.
class NoticeLineHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit NoticeLineHolder(QObject* parent = nullptr);

    QString text() const { return m_text; }

signals:
    void textChanged();

private:
    void show(const QString& text);

    QString m_text;
    Subscription m_subscription;
};

} // namespace tandrel
