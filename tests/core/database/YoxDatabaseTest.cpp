/*
 * Tests of YoxDatabase against a real SQLite file: the schema of a new file, the exact values on
 * disk, replacement by id, foreign keys and rolled back batches, clear and its generation count,
 * files that cannot be opened, stored rows that cannot be read, waits for another connection's
 * lock, a failed opening tried again, full disks and bursts of writes seen by watchers. Results
 * are read through the sqlite3 shell, a second raw sqlite3 connection or watched streams. The case
 * of a full disk at the first opening mounts a small tmpfs; when the process may not mount, it
 * runs a copy of itself under unshare in a new user and mount namespace, marked by an environment
 * variable so the copy skips instead of starting another copy.
 */
#include "ChatStoreFixture.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Ids in list order, so orderings compare as plain string vectors.
std::vector<std::string> ids(const std::vector<MessageEntity>& rows)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.id);
    return out;
}

// Set for the copy of a case that runs again in a user namespace of its own.
constexpr auto kInOwnUserNamespace = "TANDREL_TEST_IN_OWN_USER_NAMESPACE";

struct NamespaceRun {
    // Stays -1 when the child did not start, ran past its time limit or did not exit normally.
    int exitCode = -1;
    std::string output;
};

// Runs `program` with `arguments` as root of a new user and mount namespace, where a user without
// that right on the machine may mount a file system. Nothing when no such namespace can be made
// here; `whyNot` then says why.
std::optional<NamespaceRun> runInOwnUserNamespace(const QString& program, const QStringList& arguments,
                                                  std::string* whyNot)
{
    // --map-root-user makes the current user root inside the new user namespace and --mount gives
    // it its own mounts; -- ends unshare's options before the program.
    const QStringList unshare{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                              QStringLiteral("--")};
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // A trial run of `true` tells a machine that cannot make such a namespace from a failure of
    // the case itself.
    probe.start(QStringLiteral("unshare"), unshare + QStringList{QStringLiteral("true")});
    if (!probe.waitForStarted()) {
        *whyNot = "unshare (util-linux) is not installed";
        return std::nullopt;
    }
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *whyNot = probe.readAll().trimmed().toStdString();
        return std::nullopt;
    }
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Marks the copy, so that a mount failure there skips instead of starting yet another copy.
    environment.insert(QString::fromLatin1(kInOwnUserNamespace), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), unshare + QStringList{program} + arguments);
    NamespaceRun run;
    // After 240 s, or if it never started, the child is killed and exitCode keeps -1, which the
    // caller's check then reports with the output.
    if (!child.waitForStarted() || !child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
    } else if (child.exitStatus() == QProcess::NormalExit) {
        run.exitCode = child.exitCode();
    }
    run.output = child.readAll().toStdString();
    return run;
}

// Runs the case under way again, alone, in a user namespace of its own, and takes its outcome.
void runThisCaseInOwnUserNamespace(const std::string& cannotMount)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The filter names exactly this suite and case, so the copy runs it alone.
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    std::string whyNot;
    const auto again = runInOwnUserNamespace(QCoreApplication::applicationFilePath(), {filter}, &whyNot);
    if (!again)
        GTEST_SKIP() << "a small file system needs the right to mount one (" << cannotMount
                     << ") and no user namespace of its own could be made: " << whyNot;
    // A skip counts only when the copy printed a skip and no failure.
    const bool skipped = again->output.find("[  SKIPPED ]") != std::string::npos
                         && again->output.find("[  FAILED  ]") == std::string::npos;
    if (again->exitCode > 0 && skipped)
        GTEST_SKIP() << "skipped in a user namespace of its own:\n" << again->output;
    // Otherwise this case passes only when the copy exited with 0; its output is attached either
    // way.
    EXPECT_EQ(again->exitCode, 0) << "in a user namespace of its own:\n" << again->output;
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
    // The first emission of each watched list on a new file is empty.
    EXPECT_TRUE(messages.values.at(0).empty());
    EXPECT_TRUE(sessions.values.at(0).empty());

    EXPECT_EQ(store.shell("PRAGMA user_version"), "1");
    // Ordered by rowid, tables come in creation order: sessions, then messages.
    EXPECT_EQ(store.shell("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
              "open_a_i_session_d_b\nmessage_d_b");
}

TEST(YoxDatabase, WhatIsOnDiskIsWholeSecondsEnumNamesAndNullForAbsentValues)
{
    ChatStore store;
    auto row = messageRow("m1", 36000, MessageSenderType::assistant);
    // 36000 s and 750 ms, so the drop of the fraction can be seen.
    row.createdAt = at(36000, 750);
    // Quotes, a semicolon and SQL in a value must come back verbatim, and the table must still
    // exist for the query below.
    row.proToolsSessionName = "Mix 'A'; DROP TABLE message_d_b; --";
    run(store.messages->addMessage({row}));

    // The shell joins columns with |; IS NULL gives 1 for absent values, enums are stored as names
    // and created_at is 36000 with the 750 ms dropped.
    EXPECT_EQ(store.shell("SELECT id, content, open_ai_session_id IS NULL, pro_tools_session_name, "
                          "pro_tools_session_path IS NULL, sender_type, modality, created_at FROM message_d_b"),
              "m1|text of m1|1|Mix 'A'; DROP TABLE message_d_b; --|1|assistant|voice|36000");

    // An empty filter reads every row back through the table's mapping.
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
    // Replacing "a" with time 30 and new content moves it ahead of b at 20, while the count stays
    // at 2.
    auto changed = messageRow("a", 30);
    changed.content = "edited";
    run(store.messages->addMessage({changed}));
    ASSERT_TRUE(watched.waitFor(3));
    // Gives pending events a turn, so an extra emission per row would show in the count below.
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
    // Before clear, a message naming a session that does not exist is accepted.
    run(store.messages->addMessage({messageRow("early", 1, MessageSenderType::user, "no-such-session")}));

    // Clear also removes that early row.
    run(store.database->clear());
    EXPECT_EQ(store.shell("SELECT count(*) FROM message_d_b"), "0");

    run(store.sessions->addMessageSession({"s1", at(5)}));
    // "bad" names a missing session, so the batch throws and "ok", inserted before it in the same
    // batch, is undone too.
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

    // Clear must raise the generation by exactly one, as checked below.
    const auto before = store.database->generation();
    run(store.database->clear());
    ASSERT_TRUE(messages.waitFor(2));
    ASSERT_TRUE(sessions.waitFor(2));
    EXPECT_EQ(messages.values[0].size(), 1u);
    EXPECT_TRUE(messages.values[1].empty());
    EXPECT_TRUE(sessions.values[1].empty());
    EXPECT_EQ(store.database->generation(), before + 1);
    // A second clear on empty tables must not throw.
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
             // A file marked with version 2, newer than the schema's 1.
             QProcess::execute("sqlite3", {QString::fromStdString(path), "PRAGMA user_version = 2"});
         },
         "schema version changed from 2 to 1"},
        {"not a database",
         [](const std::string& path) {
             QFile file(QString::fromStdString(path));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' with no SQLite header.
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
        // A shared_ptr that deletes nothing lets the DAO share a database on the stack; `dao` is
        // declared after `database`, so it is destroyed first.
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
        // Clear fails with the very same text as the insert, so the error of the opening is kept
        // and given to every statement.
        EXPECT_EQ(first, second);
    }
}

TEST(YoxDatabase, AStoredRowThatCannotBeReadIsLeftOutWithOneErrorAndTheOthersShow)
{
    struct Case {
        const char* name;
        const char* damage; // run by the sqlite3 shell on row "b"
        const char* error;
    };
    // Each case damages row "b" only, and each error text is looked for in the log.
    const Case cases[] = {
        {"a date past the clock's range", "UPDATE message_d_b SET created_at = 99999999999999999 WHERE id = 'b'",
         "Stored created_at 99999999999999999"},
        {"a date before it", "UPDATE message_d_b SET created_at = -99999999999999999 WHERE id = 'b'",
         "Stored created_at -99999999999999999"},
        {"an unknown enum name", "UPDATE message_d_b SET modality = 'telepathy' WHERE id = 'b'", "telepathy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatStore store;
        LogCapture log;
        run(store.messages->addMessage({messageRow("a", 1), messageRow("b", 2), messageRow("c", 3)}));
        // changes() after the damage returns "1", proving exactly one row was changed.
        ASSERT_EQ(store.shell(std::string(c.damage) + "; SELECT changes()"), "1");

        Emissions<std::vector<MessageEntity>> watched;
        watched.listenTo(store.messages->getMessageStream());
        ASSERT_TRUE(watched.waitFor(1));
        // A row that cannot be read is not an error on the stream.
        ASSERT_TRUE(watched.errors.empty()) << watched.errors[0];
        // Newest first with "b" left out: c at 3, then a at 1.
        EXPECT_EQ(ids(watched.values[0]), (std::vector<std::string>{"c", "a"}));
        // Read again after a change: still left out, and not reported again.
        run(store.messages->addMessage({messageRow("d", 4)}));
        ASSERT_TRUE(watched.waitFor(2));
        EXPECT_EQ(ids(watched.values.back()), (std::vector<std::string>{"d", "c", "a"}));
        // Both reads leave "b" out, yet it is logged exactly once.
        EXPECT_EQ(log.countLinesStartingWith("A stored row of message_d_b (id b) cannot be read"), 1) << log.text();
        EXPECT_TRUE(log.contains(c.error)) << log.text();
    }
}

TEST(YoxDatabase, ASessionRowWithADateOutOfRangeIsLeftOut)
{
    ChatStore store;
    LogCapture log;
    run(store.sessions->addMessageSessions({{"kept", at(10)}, {"far", at(20)}}));
    // The largest 64-bit integer as updated_at, beyond the clock's range.
    ASSERT_EQ(store.shell("UPDATE open_a_i_session_d_b SET updated_at = 9223372036854775807 WHERE id = 'far'; "
                          "SELECT changes()"),
              "1");
    Emissions<std::vector<OpenAISessionEntity>> watched;
    watched.listenTo(store.sessions->getMessageSessions());
    ASSERT_TRUE(watched.waitFor(1));
    // One emission, holding only "kept"; the bad row brings no error emission.
    ASSERT_EQ(watched.values.size(), 1u);
    ASSERT_EQ(watched.values[0].size(), 1u);
    EXPECT_EQ(watched.values[0][0].id, "kept");
    EXPECT_TRUE(log.contains("Stored updated_at 9223372036854775807")) << log.text();
}

namespace {

// Another connection to the same file, as another process would hold it.
struct OtherConnection {
    sqlite3* db = nullptr;
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~OtherConnection() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// When `changes` is given, each report on the opening is recorded as "open" or "failed: " followed
// by its error.
DatabaseConnection waitingUpTo(const std::string& path, std::chrono::milliseconds wait,
                               std::vector<std::string>* changes = nullptr)
{
    auto connection = DatabaseConnection::file(path);
    connection.lockWait = wait;
    if (changes)
        connection.onOpenChange = [changes](const std::string&, const std::optional<std::string>& error) {
            changes->push_back(error ? "failed: " + *error : "open");
        };
    return connection;
}

} // namespace

TEST(YoxDatabase, AWriteWaitsForALockAnotherConnectionHoldsForASecond)
{
    ChatStore store;
    run(store.messages->addMessage({messageRow("before", 1)}));
    OtherConnection other(store.path);
    // BEGIN EXCLUSIVE holds the file's lock; the thread below commits after one second, within the
    // store's default wait of five seconds.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.exec("COMMIT");
    });
    EXPECT_NO_THROW(run(store.messages->addMessage({messageRow("after", 2)})));
    // Joined before the check, so the other connection has committed and the thread is done.
    release.join();
    // ORDER BY id sorts "after" before "before".
    EXPECT_EQ(store.shell("SELECT id FROM message_d_b ORDER BY id"), "after\nbefore");
}

TEST(YoxDatabase, AnOpeningThatFailedIsTriedAgainByTheNextStatement)
{
    QTemporaryDir dir;
    const auto path = dir.filePath("yox_database.sqlite").toStdString();
    // The lock is taken before the database first opens the file.
    OtherConnection other(path);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    std::vector<std::string> changes;
    // A wait of 100 ms, far shorter than the lock is held, makes the first opening fail.
    auto database = std::make_shared<YoxDatabase>(waitingUpTo(path, std::chrono::milliseconds(100), &changes));
    MessageDao dao(database);
    try {
        run(dao.addMessage({messageRow("first", 1)}));
        FAIL() << "the file is locked";
    } catch (const db::SqliteError& e) {
        // Masking with 0xff keeps SQLite's primary result code out of an extended one.
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
    }
    // Releases the lock, so the next statement can open the file.
    other.exec("ROLLBACK");

    run(dao.addMessage({messageRow("second", 2)}));
    auto rows = run(awaited(database->select<db::MessageTable>({})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "second");
    // Exactly two reports: the failure, then the successful opening.
    ASSERT_EQ(changes.size(), 2u) << "told once of the failure and once of the recovery";
    EXPECT_TRUE(changes[0].starts_with("failed: ")) << changes[0];
    EXPECT_EQ(changes[1], "open");
}

TEST(YoxDatabase, AFullDiskAtTheFirstOpeningRecoversOnceSpaceIsFreed)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toLocal8Bit();
    // A 256 KiB tmpfs over the temporary folder; mounting needs a right an ordinary user does not
    // have.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0) {
        const std::string cannotMount = std::strerror(errno);
        if (qEnvironmentVariableIsSet(kInOwnUserNamespace))
            GTEST_SKIP() << "no small file system could be mounted, even in a user namespace of its own: "
                         << cannotMount;
        // A program with threads cannot enter a new user namespace itself: a copy of it can.
        runThisCaseInOwnUserNamespace(cannotMount);
        // The outcome has been taken from the copy.
        return;
    }
    struct Unmount {
        QByteArray at;
        // A lazy detach on leaving the scope, on any path out including a failed ASSERT.
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    // Fill the file system to the last byte.
    const auto filler = dir.filePath("filler");
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes until a block is not fully written or a flush fails, leaving no free space.
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
    const auto path = dir.filePath("yox_database.sqlite").toStdString();
    auto database = std::make_shared<YoxDatabase>(waitingUpTo(path, std::chrono::milliseconds(100)));
    MessageDao dao(database);
    // The first statement must open the file on the full file system and fails.
    EXPECT_THROW(run(dao.addMessage({messageRow("refused", 1)})), db::SqliteError);

    // Removing the filler frees space, and the next statement opens the file again and writes.
    ASSERT_TRUE(QFile::remove(filler));
    run(dao.addMessage({messageRow("kept", 2)}));
    auto rows = run(awaited(database->select<db::MessageTable>({})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "kept");
}

TEST(YoxDatabase, AFullDiskFailsTheStatementWithSqlitesErrorAndKeepsCommittedRows)
{
    ChatStore store;
    run(store.messages->addMessage({messageRow("kept", 1)}));
    // `submit` runs the callback with the database's own sqlite3 handle.
    run(awaited(store.database->submit<void>([](sqlite3* db) { db::execute(db, "PRAGMA max_page_count = 1"); })));
    // The pragma never goes below the file's size: the file is now full.
    std::vector<MessageEntity> many;
    // 500 rows of 500 characters each, far more than the pages left.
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
    // The whole batch is rolled back, leaving only the row committed before.
    EXPECT_EQ(store.shell("SELECT id FROM message_d_b"), "kept");
}

TEST(YoxDatabase, ABurstOfBatchesEndsWithOneResultThatHoldsThemAll)
{
    ChatStore store;
    Emissions<std::vector<MessageEntity>> watched;
    watched.listenTo(store.messages->getMessageStream());
    ASSERT_TRUE(watched.waitFor(1));
    std::vector<db::DbFuture<void>> writes;
    // Twenty separate batches, each with its own future, all queued before any is awaited.
    for (int i = 0; i < 20; ++i)
        writes.push_back(store.database->insertBatch<db::MessageTable>({messageRow("m" + std::to_string(i), i)}));
    for (auto& write : writes)
        run(awaited(write));
    // Waits until the latest list holds all 20 rows.
    ASSERT_TRUE(waitUntil([&] { return !watched.values.empty() && watched.values.back().size() == 20; }));
    processEvents();
    // One first emission plus one per batch would make 21; fewer means batches were reported
    // together.
    EXPECT_LT(watched.values.size(), 21u) << "the burst is not reported batch by batch";
    // The lists never shrink from one emission to the next.
    for (std::size_t i = 1; i < watched.values.size(); ++i)
        EXPECT_GE(watched.values[i].size(), watched.values[i - 1].size());
}
