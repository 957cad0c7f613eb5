#include "ChatStoreFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

std::vector<std::string> ids(const std::vector<MessageEntity>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.id);
    return out;
}

} // namespace

TEST(YoxDatabase, NewFileHasBothTablesVersionOneAndEmptyWatchedResults)
{
    ChatStore store;
    Emissions<std::vector<MessageEntity>> messages;
    Emissions<std::vector<OpenAISessionEntity>> sessions;
    messages.listenTo(store.messages->getMessageStream());
    sessions.listenTo(store.sessions->getMessageSessions());
    ASSERT_TRUE(messages.waitFor(1));
    ASSERT_TRUE(sessions.waitFor(1));
    EXPECT_TRUE(messages.values.at(0).empty());
    EXPECT_TRUE(sessions.values.at(0).empty());

    EXPECT_EQ(store.shell("PRAGMA user_version"), "1");
    EXPECT_EQ(store.shell("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
              "open_a_i_session_d_b\nmessage_d_b");
}

TEST(YoxDatabase, WhatIsOnDiskIsWholeSecondsEnumNamesAndNullForAbsentValues)
{
    ChatStore store;
    auto row = messageRow("m1", 36000, MessageSenderType::assistant);
    row.createdAt = at(36000, 750);
    row.proToolsSessionName = "Mix 'A'; DROP TABLE message_d_b; --";
    run(store.messages->addMessage({row}));

    EXPECT_EQ(store.shell("SELECT id, content, open_ai_session_id IS NULL, pro_tools_session_name, "
                          "pro_tools_session_path IS NULL, sender_type, modality, created_at FROM message_d_b"),
              "m1|text of m1|1|Mix 'A'; DROP TABLE message_d_b; --|1|assistant|voice|36000");

    auto stored = run(awaited(store.database->select<db::MessageTable>({})));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].createdAt, at(36000)) << "the fraction of a second is dropped";
    EXPECT_EQ(stored[0].proToolsSessionName, row.proToolsSessionName);
}

TEST(YoxDatabase, ReplacingAnIdKeepsTheCountAndWatchersHearOfEachBatch)
{
    ChatStore store;
    Emissions<std::vector<MessageEntity>> watched;
    watched.listenTo(store.messages->getMessageStream());
    ASSERT_TRUE(watched.waitFor(1));

    run(store.messages->addMessage({messageRow("a", 10), messageRow("b", 20)}));
    ASSERT_TRUE(watched.waitFor(2));
    auto changed = messageRow("a", 30);
    changed.content = "edited";
    run(store.messages->addMessage({changed}));
    ASSERT_TRUE(watched.waitFor(3));
    processEvents();

    ASSERT_EQ(watched.values.size(), 3u) << "one emission per batch, not per row";
    EXPECT_EQ(ids(watched.values[1]), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(ids(watched.values[2]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(watched.values[2][0].content, "edited");
    EXPECT_EQ(store.shell("SELECT count(*) FROM message_d_b"), "2");
}

TEST(YoxDatabase, ForeignKeysAreEnforcedOnlyAfterClearAndAFailingBatchLeavesNoRow)
{
    ChatStore store;
    run(store.messages->addMessage({messageRow("early", 1, MessageSenderType::user, "no-such-session")}));

    run(store.database->clear());
    EXPECT_EQ(store.shell("SELECT count(*) FROM message_d_b"), "0");

    run(store.sessions->addMessageSession({"s1", at(5)}));
    EXPECT_THROW(run(store.messages->addMessage({messageRow("ok", 2, MessageSenderType::user, "s1"),
                                                 messageRow("bad", 3, MessageSenderType::user, "no-such-session")})),
                 db::SqliteError);
    EXPECT_EQ(store.shell("SELECT count(*) FROM message_d_b"), "0") << "the whole batch is rolled back";

    // A message of no session is NULL, which the reference accepts.
    run(store.messages->addMessage({messageRow("loose", 4)}));
    EXPECT_EQ(store.shell("SELECT id FROM message_d_b"), "loose");
}

TEST(YoxDatabase, ClearEmptiesBothWatchedListsAndMovesTheGenerationOn)
{
    ChatStore store;
    run(store.sessions->addMessageSession({"s1", at(5)}));
    run(store.messages->addMessage({messageRow("m", 6, MessageSenderType::user, "s1")}));
    Emissions<std::vector<MessageEntity>> messages;
    Emissions<std::vector<OpenAISessionEntity>> sessions;
    messages.listenTo(store.messages->getMessageStream());
    sessions.listenTo(store.sessions->getMessageSessions());
    ASSERT_TRUE(messages.waitFor(1));
    ASSERT_TRUE(sessions.waitFor(1));

    const auto before = store.database->generation();
    run(store.database->clear());
    ASSERT_TRUE(messages.waitFor(2));
    ASSERT_TRUE(sessions.waitFor(2));
    EXPECT_EQ(messages.values[0].size(), 1u);
    EXPECT_TRUE(messages.values[1].empty());
    EXPECT_TRUE(sessions.values[1].empty());
    EXPECT_EQ(store.database->generation(), before + 1);
    run(store.database->clear()); // on empty tables too
}

TEST(YoxDatabase, AFileThatCannotBeOpenedFailsEveryStatementWithTheSameError)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"user_version 2",
         [](const std::string& path) {
             QProcess::execute("sqlite3", {QString::fromStdString(path), "PRAGMA user_version = 2"});
         },
         "schema version changed from 2 to 1"},
        {"not a database",
         [](const std::string& path) {
             QFile file(QString::fromStdString(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const auto path = dir.filePath("yox_database.sqlite").toStdString();
        c.prepare(path);
        YoxDatabase database(DatabaseConnection::file(path));
        MessageDao dao(std::shared_ptr<YoxDatabase>(&database, [](YoxDatabase*) {}));
        std::string first, second;
        try {
            run(dao.addMessage({messageRow("m", 1)}));
        } catch (const std::exception& e) {
            first = e.what();
        }
        try {
            run(database.clear());
        } catch (const std::exception& e) {
            second = e.what();
        }
        EXPECT_NE(first.find(c.expected), std::string::npos) << first;
        EXPECT_EQ(first, second);
    }
}

TEST(YoxDatabase, AStoredEnumNameThatIsNotKnownFailsTheWholeQuery)
{
    ChatStore store;
    run(store.messages->addMessage({messageRow("a", 1), messageRow("b", 2)}));
    ASSERT_EQ(store.shell("UPDATE message_d_b SET modality = 'telepathy' WHERE id = 'b'; SELECT changes()"), "1");

    Emissions<std::vector<MessageEntity>> watched;
    watched.listenTo(store.messages->getMessageStream());
    ASSERT_TRUE(watched.waitFor(1));
    ASSERT_EQ(watched.errors.size(), 1u);
    EXPECT_NE(watched.errors[0].find("telepathy"), std::string::npos) << watched.errors[0];
}

TEST(YoxDatabase, AFullDiskFailsTheStatementWithSqlitesErrorAndKeepsCommittedRows)
{
    ChatStore store;
    run(store.messages->addMessage({messageRow("kept", 1)}));
    run(awaited(store.database->submit<void>([](sqlite3* db) { db::execute(db, "PRAGMA max_page_count = 1"); })));
    // The pragma never goes below the file's size: the file is now full.
    std::vector<MessageEntity> many;
    for (int i = 0; i < 500; ++i) {
        auto row = messageRow("m" + std::to_string(i), i);
        row.content = std::string(500, 'x');
        many.push_back(row);
    }
    try {
        run(store.messages->addMessage(many));
        FAIL() << "the batch should not fit";
    } catch (const db::SqliteError& e) {
        EXPECT_EQ(e.code() & 0xff, 13 /* SQLITE_FULL */) << e.what();
    }
    EXPECT_EQ(store.shell("SELECT id FROM message_d_b"), "kept");
}

TEST(YoxDatabase, ABurstOfBatchesEndsWithOneResultThatHoldsThemAll)
{
    ChatStore store;
    Emissions<std::vector<MessageEntity>> watched;
    watched.listenTo(store.messages->getMessageStream());
    ASSERT_TRUE(watched.waitFor(1));
    std::vector<db::DbFuture<void>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(store.database->insertBatch<db::MessageTable>({messageRow("m" + std::to_string(i), i)}));
    for (auto& write : writes)
        run(awaited(write));
    ASSERT_TRUE(waitUntil([&] { return !watched.values.empty() && watched.values.back().size() == 20; }));
    processEvents();
    EXPECT_LT(watched.values.size(), 21u) << "the burst is not reported batch by batch";
    for (std::size_t i = 1; i < watched.values.size(); ++i)
        EXPECT_GE(watched.values[i].size(), watched.values[i - 1].size());
}
