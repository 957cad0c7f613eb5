/*
 * Implements the non-template parts of the holder base: closing only once, matching a class name
 * along the Qt meta-object chain, raising a field's Changed signal by name, and turning JSON into
 * the QVariantMap that QML reads.
 */
#include "presentation/bloc_hooks/Bloc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

namespace tandrel {

void BlocBase::close()
{
    // A second close returns here without emitting closedChanged again.
    if (m_closed)
        return;
    m_closed = true;
    emit closedChanged();
}

bool BlocBase::isA(const QString& typeName) const
{
    for (const QMetaObject* meta = metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (name == typeName || name.section(QStringLiteral("::"), -1) == typeName)
            return true;
    }
    return false;
}

void BlocBase::notifyFieldChanged(std::string_view field)
{
    // Example: field "email" looks up the signal signature "emailChanged()".
    const QByteArray signature = QByteArray(field.data(), qsizetype(field.size())) + "Changed()";
    const int index = metaObject()->indexOfSignal(signature.constData());
    // A field without a property of its own is still seen through `state`.
    if (index >= 0)
        metaObject()->method(index).invoke(this, Qt::DirectConnection);
}

QVariantMap jsonToVariantMap(const Json& object)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace)))
        .object()
        .toVariantMap();
}

} // namespace tandrel
