/*
 * Checks that the message list model turns each new history into the fewest row changes rather
 * than a reset, that an edited message signals only its own row, and what each role returns.
 * Histories are built from lists of ids and read back through the id role, so each test compares
 * ids in order.
 */
#include "ChatFakes.h"

#include "presentation/text/MessageList.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tandrel;
using namespace tandrel::test;

namespace {

std::vector<Message> messagesWithIds(const std::vector<std::string>& ids)
{
    std::vector<Message> out;
    for (const auto& id : ids)
        out.push_back(chatMessage(id, "text of " + id, MessageSenderType::user));
    return out;
}

std::vector<std::string> rowsOf(const MessageList& model)
{
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.data(model.index(row), MessageList::MessageIdRole).toString().toStdString());
    return out;
}

// Each change of the history becomes row operations; the model never resets.
TEST(MessageList, AppliesEachChangeAsRowOperations)
{
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
        int inserted;
        int removed;
    };
    const std::vector<Case> cases{
        {"first history", {}, {"c", "b", "a"}, 3, 0},
        {"a new message on top", {"b", "a"}, {"c", "b", "a"}, 1, 0},
        {"an older page below", {"c", "b"}, {"c", "b", "a"}, 1, 0},
        {"one in the middle", {"d", "b", "a"}, {"d", "c", "b", "a"}, 1, 0},
        {"one removed", {"c", "b", "a"}, {"c", "a"}, 0, 1},
        {"all removed", {"b", "a"}, {}, 0, 2},
        {"replaced in place", {"c", "x", "a"}, {"c", "y", "a"}, 0, 0},
        {"two replaced by three", {"d", "x", "y", "a"}, {"d", "p", "q", "r", "a"}, 1, 0},
        {"three replaced by one", {"d", "p", "q", "r", "a"}, {"d", "x", "a"}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageList model;
        // In fatal mode the tester aborts at the first broken model rule, such as a signalled row
        // out of range.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The starting history is applied before the spies and counters exist, so only the change
        // under test is counted.
        model.apply(ImmutableList<Message>(messagesWithIds(c.before)));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        int inserted = 0;
        int removed = 0;
        // Adds up the size of each inserted range, first to last inclusive; a range from row 1 to
        // row 3 counts 3.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });

        // Example, two replaced by three: d, x, y, a becomes d, p, q, r, a with one insert and no
        // removal, so two new rows reuse the old places and only the extra one is inserted.
        model.apply(ImmutableList<Message>(messagesWithIds(c.after)));
        EXPECT_EQ(rowsOf(model), c.after) << c.what;
        EXPECT_EQ(resets.count(), 0) << c.what;
        EXPECT_EQ(inserted, c.inserted) << c.what;
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(model.count(), int(c.after.size())) << c.what;
    }
}

TEST(MessageList, AnEditedMessageChangesOnlyItsRow)
{
    MessageList model;
    auto history = messagesWithIds({"c", "b", "a"});
    model.apply(ImmutableList<Message>(history));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    history[1].content = "edited";
    model.apply(ImmutableList<Message>(history));
    ASSERT_EQ(changes.count(), 1);
    // The single signal covers row 1 only, at both corners.
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), MessageList::ContentRole).toString(), "edited");

    // The same history again changes nothing.
    model.apply(ImmutableList<Message>(history));
    EXPECT_EQ(changes.count(), 1);
}

TEST(MessageList, RolesCarryTheMessage)
{
    MessageList model;
    auto history = std::vector<Message>{chatMessage("u", "<b>typed</b>", MessageSenderType::user, 0, "Mix"),
                                        chatMessage("a", "answer", MessageSenderType::assistant)};
    model.apply(ImmutableList<Message>(history));
    const auto user = model.index(0);
    // Content comes back as stored, markup included.
    EXPECT_EQ(model.data(user, MessageList::ContentRole).toString(), "<b>typed</b>");
    EXPECT_TRUE(model.data(user, MessageList::IsUserRole).toBool());
    EXPECT_EQ(model.data(user, MessageList::ProToolsSessionNameRole).toString(), "Mix");
    // Times are compared in milliseconds since the epoch.
    EXPECT_EQ(model.data(user, MessageList::CreatedAtRole).toDateTime().toMSecsSinceEpoch(),
              toEpochMillis(history[0].createdAt));
    const auto assistant = model.index(1);
    EXPECT_FALSE(model.data(assistant, MessageList::IsUserRole).toBool());
    // A message without a session name gives an empty string.
    EXPECT_EQ(model.data(assistant, MessageList::ProToolsSessionNameRole).toString(), "");
}

} // namespace
