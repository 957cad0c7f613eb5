#pragma once

#include "presentation/text/TextState.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

class TextCubit;

// The chat history as the list view's model: one row per message, in the state's order (newest
// first). A new history is applied as row inserts, removals and changes, never as a reset, so the
// rows the user looks at keep their delegates and the view keeps its scroll place.
class MessageList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The TextCubit whose `messages` the rows follow.
    Q_PROPERTY(QObject* bloc READ bloc WRITE setBloc NOTIFY blocChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        ContentRole,
        IsUserRole,
        CreatedAtRole,
        ProToolsSessionNameRole,
    };

    explicit MessageList(QObject* parent = nullptr);

    QObject* bloc() const;
    void setBloc(QObject* bloc);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows in line with `messages`.
    void apply(const ImmutableList<Message>& messages);

signals:
    void blocChanged();
    void countChanged();

private:
    void changeRows(int first, int last);

    QPointer<TextCubit> m_bloc;
    QMetaObject::Connection m_connection;
    ImmutableList<Message> m_rows;
};

} // namespace tandrel
