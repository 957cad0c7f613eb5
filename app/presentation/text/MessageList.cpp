/*
 * Presents a TextCubit's messages to QML as a list model and refreshes it from the cubit's list
 * each time the cubit reports a change. Instead of resetting, apply compares the old and new lists
 * by message id and keeps the common head and tail. It inserts or removes only the middle rows
 * whose count differs and reports edited rows through dataChanged. Roles expose the id, text,
 * sender, time and session name.
 */
#include "presentation/text/MessageList.h"

#include "presentation/text/TextCubit.h"

#include <QDateTime>

namespace tandrel {

MessageList::MessageList(QObject* parent) : QAbstractListModel(parent) {}

QObject* MessageList::bloc() const
{
    return m_bloc;
}

void MessageList::setBloc(QObject* bloc)
{
    // An object that is not a TextCubit becomes null and unbinds the model; passing the same cubit
    // again does nothing.
    auto* cubit = qobject_cast<TextCubit*>(bloc);
    if (cubit == m_bloc)
        return;
    // The old connection is dropped before the new one is made, so a previous cubit can no longer
    // feed rows.
    disconnect(m_connection);
    m_bloc = cubit;
    if (cubit) {
        m_connection = connect(cubit, &TextCubit::messagesChanged, this, [this] {
            if (m_bloc)
                apply(m_bloc->state().messages);
        });
        // Applied at once, so the rows match the new cubit without waiting for its next change.
        apply(cubit->state().messages);
    }
    emit blocChanged();
}

int MessageList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MessageList::data(const QModelIndex& index, int role) const
{
    // A row out of range gives an empty value rather than failing.
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Message& message = m_rows[std::size_t(index.row())];
    switch (role) {
    case MessageIdRole:
        return QString::fromStdString(message.id);
    case ContentRole:
        return QString::fromStdString(message.content);
    case IsUserRole:
        return message.senderType == MessageSenderType::user;
    case CreatedAtRole:
        // The time is converted to epoch milliseconds for a QDateTime, and a missing session name
        // gives an empty string.
        return QDateTime::fromMSecsSinceEpoch(toEpochMillis(message.createdAt));
    case ProToolsSessionNameRole:
        return message.proToolsSessionName ? QString::fromStdString(*message.proToolsSessionName) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageList::roleNames() const
{
    return {{MessageIdRole, "messageId"},
            {ContentRole, "content"},
            {IsUserRole, "isUser"},
            {CreatedAtRole, "createdAt"},
            {ProToolsSessionNameRole, "proToolsSessionName"}};
}

void MessageList::changeRows(int first, int last)
{
    // -1 marks no edited row, and an empty range such as (2, 1) also emits nothing.
    if (first >= 0 && first <= last)
        emit dataChanged(index(first), index(last));
}

void MessageList::apply(const ImmutableList<Message>& next)
{
    // Equal lists need no signals; the assignment only takes the newer list's storage.
    if (next == m_rows) {
        m_rows = next; // share the newer list; the rows are the same
        return;
    }
    const ImmutableList<Message> old = m_rows;
    const std::size_t n = old.size();
    const std::size_t m = next.size();

    // The rows that kept their message at the same place from the top and from the bottom.
    std::size_t prefix = 0;
    // Example: old ids [a, b, c, d] and new ids [a, b, x, y, d] give prefix 2 and suffix 1, so the
    // old middle is 1, the new middle is 2 and 1 row is paired. Row 3 is inserted, and row 2 is
    // reported as changed.
    while (prefix < n && prefix < m && old[prefix].id == next[prefix].id)
        ++prefix;
    std::size_t suffix = 0;
    // Bounding by n - prefix and m - prefix keeps the tail from overlapping the head, so no row is
    // counted in both.
    while (suffix < n - prefix && suffix < m - prefix && old[n - 1 - suffix].id == next[m - 1 - suffix].id)
        ++suffix;
    const std::size_t oldMiddle = n - prefix - suffix;
    const std::size_t newMiddle = m - prefix - suffix;
    const std::size_t paired = std::min(oldMiddle, newMiddle);

    // Rows beyond the paired part of the middle come or go; paired rows change in place.
    if (newMiddle > oldMiddle) {
        const int first = int(prefix + oldMiddle);
        const int last = int(prefix + newMiddle - 1);
        // Inserted rows go after the paired part of the middle, so the view keeps its existing
        // rows in place.
        beginInsertRows({}, first, last);
        // With nothing paired, next already has the right rows for the insert.
        if (paired == 0) {
            m_rows = next;
        } else {
            // Until the paired rows are changed below they still show the old messages.
            std::vector<Message> between(next.begin(), next.end());
            // When the insert ends, the model must already hold the new row count while the paired
            // rows keep their old content, so between is next with those old messages copied back
            // in; the dataChanged below then shows the new ones.
            std::copy(old.begin() + std::ptrdiff_t(prefix), old.begin() + std::ptrdiff_t(prefix + paired),
                      between.begin() + std::ptrdiff_t(prefix));
            m_rows = ImmutableList<Message>(std::move(between));
        }
        endInsertRows();
    } else if (oldMiddle > newMiddle) {
        const int first = int(prefix + newMiddle);
        const int last = int(prefix + oldMiddle - 1);
        // Removals take the end of the old middle, after the paired rows.
        beginRemoveRows({}, first, last);
        if (paired == 0) {
            m_rows = next;
        } else {
            std::vector<Message> between(next.begin(), next.end());
            std::copy(old.begin() + std::ptrdiff_t(prefix), old.begin() + std::ptrdiff_t(prefix + paired),
                      between.begin() + std::ptrdiff_t(prefix));
            m_rows = ImmutableList<Message>(std::move(between));
        }
        endRemoveRows();
    }
    // After either branch the rows become next; when both middles have the same length no rows
    // move, and only dataChanged follows.
    m_rows = next;

    // Kept rows whose message was edited, and the paired middle.
    int firstChanged = -1;
    int lastChanged = -1;
    // Head rows keep their id but may have new content; a single range spans the first to the last
    // edited row, including unedited rows in between.
    for (std::size_t i = 0; i < prefix; ++i) {
        if (!(old[i] == next[i])) {
            if (firstChanged < 0)
                firstChanged = int(i);
            lastChanged = int(i);
        }
    }
    changeRows(firstChanged, lastChanged);
    // The paired middle is always reported as changed, without comparing contents.
    changeRows(int(prefix), int(prefix + paired) - 1);
    firstChanged = lastChanged = -1;
    for (std::size_t j = 0; j < suffix; ++j) {
        // Tail rows are indexed in the new list. Walking from the end, the first edit found sets
        // the last row, and the latest one found sets the first.
        const std::size_t row = m - 1 - j;
        if (!(old[n - 1 - j] == next[row])) {
            if (lastChanged < 0)
                lastChanged = int(row);
            firstChanged = int(row);
        }
    }
    changeRows(firstChanged, lastChanged);
    // countChanged fires only when the length differs.
    if (n != m)
        emit countChanged();
}

} // namespace tandrel
