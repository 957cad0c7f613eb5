/*
 * Tests the message repository against a fake backend and a real SQLite chat store. The scenarios
 * are syncing paged session and message history, adding and uploading messages, coping with a
 * store locked by another process, and mapping messages between network, domain and database
 * forms. Each test builds a Repo that owns the store, the test backend and a repository wired to
 * both, drives the repository's coroutines with run, and inspects the store with SQL. Several
 * tests compare a sync with many sessions fetched at once against one with a single fetcher. They
 * require identical end states, even when a page, a session or a single write fails, or the store
 * is cleared mid-sync.
 */
#include "api/http/HttpError.h"
#include "api/routes/BackendTestBed.h"
#include "core/database/ChatStoreFixture.h"
#include "core/messages/MessageRepositoryImpl.h"
#include "fakebackend/FakeHistory.h"
#include "support/LogCapture.h"
#include "core/notices/NoticeLine.h"

#include <QProcess>

#include <algorithm>
#include <map>
#include <sstream>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace tandrel::fakebackend;
using namespace std::chrono_literals;

namespace {

// Session state source that reports whatever name the test sets; the name is empty by default.
class FakeSessionState : public SessionStateDataSource {
public:
    std::string name;
    QCoro::Task<SessionState> getCurrentSessionState() override { co_return SessionState{name}; }
};

// Member order matters: store and bed are built before the repository and destroyed after it.
struct Repo {
    Repo() = default;
    // The store is built with the given lock wait; the locked-store test passes 100 ms.
    explicit Repo(std::chrono::milliseconds lockWait) : store(lockWait) {}

    ChatStore store;
    BackendTestBed bed;
    std::shared_ptr<FakeSessionState> state = std::make_shared<FakeSessionState>();
    // The API goes in a shared_ptr whose deleter does nothing, because bed owns the API and
    // outlives the repository.
    MessageRepositoryImpl repository{store.database, store.sessions, store.messages,
                                     std::shared_ptr<YoxApi>(&bed.api, [](YoxApi*) {}), state};

    int requestsTo(const std::string& route) const
    {
        // Counts recorded backend requests to one route, which shows how many pages were asked
        // for.
        return static_cast<int>(std::count_if(bed.backend.requests().begin(), bed.backend.requests().end(),
                                              [&](const auto& r) { return r.route == route; }));
    }
};

// Builds a history item with the given content, millisecond time and optional itemId.
FakeHistoryItem item(std::string content, std::int64_t ms, std::optional<std::string> itemId)
{
    FakeHistoryItem out;
    out.content = std::move(content);
    out.timestamp = ms;
    out.itemId = std::move(itemId);
    return out;
}

} // namespace

TEST(MessageRepository, SyncStoresEveryPageOfEverySessionAndWatchersFollow)
{
    Repo repo;
    // t0 is in milliseconds, and the five items of "a" are one minute apart.
    const std::int64_t t0 = 1'700'000'000'000;
    std::vector<FakeHistoryItem> paged;
    for (int i = 0; i < 5; ++i)
        paged.push_back(item("m" + std::to_string(i), t0 + i * 60'000, "a-" + std::to_string(i)));
    // The expected counts below follow from pages of two. Three sessions take two list requests;
    // a's five items take three message requests, and "empty" and "c" take one each.
    serveHistory(repo.bed.backend,
                  {{"a", paged},
                   {"empty", {}},
                   {"c", {item("same ms one", t0, std::nullopt), item("same ms two", t0, std::nullopt)}}},
                  2, 2);

    Emissions<std::vector<Message>> messages;
    messages.listenTo(repo.repository.getMessagesStream());
    // Taken before the sync, in whole seconds, as a lower bound for the time given to the session
    // with no items.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    Emissions<std::vector<MessageSession>> sessions;
    sessions.listenTo(repo.repository.getMessageSessionsStream());
    run(repo.repository.syncHistory()); // joins the sync the stream started
    processEvents();
    // Seven messages in all: five from a, none from empty, two from c.
    ASSERT_TRUE(waitUntil([&] { return !messages.values.empty() && messages.values.back().size() == 7; }));

    EXPECT_EQ(repo.requestsTo("listOpenaiSessions"), 2) << "one sync, two session pages";
    EXPECT_EQ(repo.requestsTo("listMessagesForOpenaiSession"), 3 + 1 + 1);
    // The sync's batches come in a burst, whose changes the watcher may hear of together.
    EXPECT_GE(messages.values.size(), 2u) << "the first list, then the stored history";
    EXPECT_TRUE(messages.values.front().empty());
    EXPECT_EQ(repo.store.shell("SELECT count(*) FROM message_d_b WHERE open_ai_session_id = 'c'"), "2")
        << "items of one millisecond without itemId do not overwrite each other";
    EXPECT_EQ(repo.store.shell("SELECT pro_tools_session_path FROM message_d_b WHERE id = 'a-0'"), "/Sessions/Song.ptx");
    // The last page of "a" holds only m4: its time is the session's.
    EXPECT_EQ(repo.store.shell("SELECT updated_at FROM open_a_i_session_d_b WHERE id = 'a'"),
              std::to_string((t0 + 4 * 60'000) / 1000));
    // A session with no items gets a time no earlier than the sync's start, not a time from the
    // history.
    const auto emptyTime = std::stoll(repo.store.shell("SELECT updated_at FROM open_a_i_session_d_b WHERE id = 'empty'"));
    EXPECT_GE(emptyTime, before.time_since_epoch().count() / 1'000'000'000);
    ASSERT_FALSE(sessions.values.empty());
    // All three sessions are listed, including the empty one.
    EXPECT_EQ(sessions.values.back().size(), 3u);
}

TEST(MessageRepository, ARepeatedCursorEndsPagingWithAWarning)
{
    Repo repo;
    LogCapture log;
    // Both list pages return the same cursor. Paging stops after the second request instead of
    // looping, and both sessions are kept.
    repo.bed.backend.script("listOpenaiSessions", {{200, R"({"sessionIds":["s"],"nextCursor":"again"})"},
                                                   {200, R"({"sessionIds":["t"],"nextCursor":"again"})"}});
    run(repo.repository.syncHistory());
    EXPECT_EQ(repo.requestsTo("listOpenaiSessions"), 2);
    EXPECT_TRUE(log.contains("repeated a session cursor")) << log.text();
    EXPECT_EQ(repo.store.shell("SELECT count(*) FROM open_a_i_session_d_b"), "2");
}

TEST(MessageRepository, ASyncThatOutlivesAClearWritesNothingAfterIt)
{
    Repo repo;
    // More sessions than are fetched at once; their pages are held until the store has been cleared.
    std::vector<FakeHistorySession> history;
    // Twice as many sessions as may be fetched at once, with each page held for 500 ms.
    for (int s = 0; s < 2 * MessageRepositoryImpl::defaultSessionsInFlight; ++s) {
        const auto id = "s" + std::to_string(s);
        history.push_back({id, {item("one", 1'700'000'000'000, id + "-x")}, std::nullopt, 500ms});
    }
    serveHistory(repo.bed.backend, history);
    auto sync = repo.repository.syncHistory();
    // Waiting for exactly the first batch of fetches means the clear lands while their pages are
    // still held.
    ASSERT_TRUE(waitUntil([&] {
        return repo.requestsTo("listMessagesForOpenaiSession") == MessageRepositoryImpl::defaultSessionsInFlight;
    }));
    run(repo.store.database->clear());
    // The sync is awaited only after the clear, so any of its writes would have to come after the
    // clear.
    run(std::move(sync));
    processEvents();
    EXPECT_EQ(repo.store.shell("SELECT (SELECT count(*) FROM message_d_b) + (SELECT count(*) FROM open_a_i_session_d_b)"),
              "0");
    EXPECT_EQ(repo.requestsTo("listMessagesForOpenaiSession"), MessageRepositoryImpl::defaultSessionsInFlight)
        << "the stale sync starts no session after the clear";
}

TEST(MessageRepository, AddMessagesStoresThenUploadsEachAndLogsWhatTheBackendRefuses)
{
    Repo repo;
    LogCapture log;
    // at(100, 250) is expected in the upload body as 100250, as checked below.
    Message message{"m1", "s1", std::nullopt, "hello", MessageSenderType::user, AgentModality::text, at(100, 250)};

    // Session s1 does not exist yet, so adding refuses with StateError before storing or sending
    // anything.
    EXPECT_THROW(run(repo.repository.addMessages({message}, "s1")), StateError);
    EXPECT_EQ(repo.requestsTo("saveUserMessage"), 0);
    EXPECT_EQ(repo.store.shell("SELECT count(*) FROM message_d_b"), "0");

    run(repo.repository.addMessageSession({"s1", at(1)}));
    auto second = message;
    second.id = "m2";
    auto third = message;
    third.id = "m3";
    // The first upload is answered as not stored and the second with a server error; the third is
    // not scripted, and all three are still stored locally.
    repo.bed.backend.script("saveUserMessage",
                            {{200, R"({"userId":"u","messageId":"m1","timestamp":1,"stored":false})"}, {500, "{}"}});
    run(repo.repository.addMessages({message, second, third}, "s1"));

    EXPECT_EQ(repo.requestsTo("saveUserMessage"), 3) << "a refused or failed upload does not stop the next";
    EXPECT_TRUE(log.contains("Message s1 not saved")) << log.text();
    EXPECT_TRUE(log.contains("Error saving message: ")) << log.text();
    const auto& body = repo.bed.backend.requests().back().body;
    // The upload carries placeholder Pro Tools session fields.
    EXPECT_NE(body.find(R"("proToolsSession":{"name":"none","path":"TBD"})"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("timestamp":100250)"), std::string::npos) << body;
    EXPECT_EQ(repo.store.shell("SELECT count(*) FROM message_d_b WHERE open_ai_session_id = 's1'"), "3");
}

namespace {

// The sqlite3 shell in another process, holding the store's file locked until told to let go.
struct LockingProcess {
    QProcess shell;
    explicit LockingProcess(const std::string& path)
    {
        // It waits, as the store does, for a read of the store's own to end.
        shell.start("sqlite3", {"-cmd", ".timeout 5000", QString::fromStdString(path)});
        shell.waitForStarted();
        // The lock is only written to the shell's input and is taken when the shell reaches it, so
        // callers wait with holds.
        shell.write("BEGIN EXCLUSIVE;\n");
        shell.waitForBytesWritten();
    }
    ~LockingProcess()
    {
        // Kills the shell when release was never reached, so a failed test does not leave the file
        // locked.
        if (shell.state() != QProcess::NotRunning) {
            shell.kill();
            shell.waitForFinished();
        }
    }
    void release()
    {
        // COMMIT ends the transaction and closing input lets the shell exit; the wait lasts up to
        // ten seconds.
        shell.write("COMMIT;\n");
        shell.closeWriteChannel();
        shell.waitForFinished(10000);
    }
    // True once nobody else may write the file.
    static bool holds(const std::string& path)
    {
        // A fresh connection with no busy timeout tries to take the write lock; SQLITE_BUSY means
        // someone else holds the file.
        sqlite3* probe = nullptr;
        sqlite3_open(path.c_str(), &probe);
        const int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // When the probe gets the lock, it rolls back so that it holds nothing.
        if (rc == SQLITE_OK)
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(probe);
        return rc == SQLITE_BUSY;
    }
};

} // namespace

TEST(MessageRepository, AMessageALockedStoreRefusesIsStillSentShownAsUnsavedAndStoredOnceTheLockGoes)
{
    NoticeLine::reset();
    // A 100 ms lock wait and 50 ms retries keep the test short.
    Repo repo(100ms);
    LogCapture log;
    repo.repository.setStoreRetryInterval(50ms);
    run(repo.repository.addMessageSession({"s1", at(1)}));
    Emissions<std::vector<Message>> messages;
    messages.listenTo(repo.repository.getMessagesStream());
    // Waits for the first list, so the later emissions come from the refused write and the retry.
    ASSERT_TRUE(messages.waitFor(1));

    LockingProcess other(repo.store.path);
    ASSERT_TRUE(waitUntil([&] { return LockingProcess::holds(repo.store.path); }));
    const Message typed{"m1", "s1", std::nullopt, "keep me", MessageSenderType::user, AgentModality::text, at(100)};
    // The store refuses the write while the other process holds the lock. The message is still
    // uploaded and counted as unsaved.
    run(repo.repository.addMessages({typed}, "s1"));

    EXPECT_EQ(repo.requestsTo("saveUserMessage"), 1) << "sent although the store refused it";
    EXPECT_NE(repo.bed.backend.requests().back().body.find("keep me"), std::string::npos);
    EXPECT_EQ(repo.repository.unsavedCount(), 1u);
    EXPECT_NE(NoticeLine::text().find("not saved on this computer"), std::string::npos) << NoticeLine::text();
    EXPECT_TRUE(log.contains("The chat store refused 1 message(s)")) << log.text();

    // Once the lock is released, the retry stores the message and lists it, the unsaved count
    // drops to zero and the notice clears, with no second upload.
    other.release();
    ASSERT_TRUE(waitUntil([&] {
        return !messages.values.empty() && messages.values.back().size() == 1 && messages.values.back()[0] == typed;
    })) << "stored by the retry, and listed";
    EXPECT_EQ(repo.repository.unsavedCount(), 0u);
    EXPECT_EQ(repo.requestsTo("saveUserMessage"), 1) << "not sent twice";
    processEvents();
    EXPECT_EQ(NoticeLine::text(), "");
    NoticeLine::reset();
}

TEST(MessageRepository, AMessageWithoutSessionIsStoredAsNullAndListedWithAnEmptyId)
{
    Repo repo;
    run(repo.store.database->clear()); // foreign keys on: an empty text would fail here
    // Written straight through the database mapper with an empty session id, without going through
    // the repository.
    run(repo.store.messages->addMessage({MessageDbMapper{}.toDb(
        {"loose", "", std::nullopt, "hi", MessageSenderType::assistant, AgentModality::voice, at(5)})}));
    Emissions<std::vector<Message>> messages;
    messages.listenTo(repo.repository.getMessagesStream());
    ASSERT_TRUE(messages.waitFor(1));
    ASSERT_EQ(messages.values[0].size(), 1u);
    EXPECT_EQ(messages.values[0][0].openAiSessionId, "");
    // The empty id is stored as NULL and read back as an empty string.
    EXPECT_EQ(repo.store.shell("SELECT open_ai_session_id IS NULL FROM message_d_b"), "1");
}

TEST(MessageRepository, AFailingPageEndsTheSyncAndKeepsWhatWasWritten)
{
    Repo repo;
    // Two sessions: a's message page comes back empty and b's fails with 503.
    repo.bed.backend.script("listOpenaiSessions", {{200, R"({"sessionIds":["a","b"],"nextCursor":null})"}});
    repo.bed.backend.script("listMessagesForOpenaiSession", {{200, R"({"items":[],"nextCursor":null})"}, {503, "{}"}});
    EXPECT_ANY_THROW(run(repo.repository.syncHistory()));
    EXPECT_FALSE(repo.repository.syncRunning());
    // Both sessions from the list stay stored, although the sync failed.
    EXPECT_EQ(repo.store.shell("SELECT id FROM open_a_i_session_d_b ORDER BY id"), "a\nb");
    EXPECT_EQ(repo.requestsTo("listMessagesForOpenaiSession"), 2);
}

namespace {

// A history whose end state depends on the order of the writes: 60 sessions (two pages of ids)
// of one to five pages each, more rows than one write takes, items without an id, and ids that
// the first five sessions share, where the later session's version is the one kept. Those five
// are fetched together and the later of them has fewer pages, so it is the first to come.
std::vector<FakeHistorySession> orderSensitiveHistory()
{
    std::vector<FakeHistorySession> history;
    const std::int64_t t0 = 1'700'000'000'000;
    for (int s = 0; s < 60; ++s) {
        FakeHistorySession session{"session-" + std::to_string(s), {}};
        // The first five sessions have 500, 400, 300, 200 and 100 items; the rest have 101 plus
        // (s*37)%300 items, for example 286 for session 5.
        const int count = s < 5 ? (5 - s) * 100 : 101 + (s * 37) % 300;
        for (int m = 0; m < count; ++m) {
            std::optional<std::string> id = session.id + "-" + std::to_string(m);
            // In the first five sessions every fiftieth item takes a shared id, from shared-0 to
            // shared-450: ten ids in all, of which session 4 holds only shared-0 and shared-50.
            if (s < 5 && m % 50 == 0)
                id = "shared-" + std::to_string(m);
            else if (m % 7 == 0)
                id.reset();
            // Each session starts an hour after the previous one, and its items are one second
            // apart.
            auto one = item("message " + std::to_string(m) + " of " + session.id, t0 + s * 3'600'000 + m * 1000, id);
            one.role = m % 2 ? "assistant" : "user";
            session.items.push_back(std::move(one));
        }
        history.push_back(std::move(session));
    }
    return history;
}

std::string storedRows(const ChatStore& store)
{
    // Every row of both tables in id order, as text, for comparing whole stores.
    return store.shell("SELECT * FROM message_d_b ORDER BY id") + "\n"
           + store.shell("SELECT * FROM open_a_i_session_d_b ORDER BY id");
}

std::string cursorOf(const RecordedRequest& request)
{
    // Returns the cursor query value, or an empty string for a first page sent without one.
    for (const auto& [name, value] : request.query)
        if (name == "cursor")
            return value;
    return "";
}

} // namespace

TEST(MessageRepository, SessionsFetchedAtOnceLeaveTheStoreAsOneAfterAnotherDoes)
{
    const auto history = orderSensitiveHistory();
    Repo inTurn;
    // A single fetcher gives the reference: the writes come in session order.
    inTurn.repository.setSessionsInFlight(1);
    serveHistory(inTurn.bed.backend, history);
    run(inTurn.repository.syncHistory());

    Repo atOnce;
    serveHistory(atOnce.bed.backend, history);
    atOnce.bed.backend.setLatency(20ms); // the requests overlap while each is held
    run(atOnce.repository.syncHistory());

    EXPECT_EQ(inTurn.bed.backend.mostRequestsAtOnce(), 1);
    EXPECT_GT(atOnce.bed.backend.mostRequestsAtOnce(), 1);
    EXPECT_LE(atOnce.bed.backend.mostRequestsAtOnce(), MessageRepositoryImpl::defaultSessionsInFlight);
    const auto expected = storedRows(inTurn.store);
    // There are ten distinct shared ids, and shared-0 belongs to session-4, the last of the five
    // to write it.
    EXPECT_EQ(inTurn.store.shell("SELECT count(*) FROM message_d_b WHERE id LIKE 'shared-%'"), "10");
    EXPECT_EQ(inTurn.store.shell("SELECT open_ai_session_id FROM message_d_b WHERE id = 'shared-0'"), "session-4");
    EXPECT_TRUE(storedRows(atOnce.store) == expected) << "the rows and session times differ from one sync in turn";

    // Each session's pages were asked for once each, in the order of their cursors.
    std::map<std::string, std::vector<std::string>> cursors;
    for (const auto& request : atOnce.bed.backend.requests())
        if (request.route == "listMessagesForOpenaiSession")
            cursors[request.path.substr(request.path.rfind('/') + 1)].push_back(cursorOf(request));
    // Every session was asked for at least once.
    ASSERT_EQ(cursors.size(), history.size());
    for (const auto& session : history) {
        std::vector<std::string> expectedCursors{""};
        // Pages hold 100 items, so a session of 286 items expects the cursors "", then
        // session-5:100, then session-5:200.
        for (std::size_t start = 100; start < session.items.size(); start += 100)
            expectedCursors.push_back(session.id + ":" + std::to_string(start));
        EXPECT_EQ(cursors[session.id], expectedCursors) << session.id;
    }
}

TEST(MessageRepository, AFailingSessionEndsTheSyncAndKeepsTheSessionsBeforeIt)
{
    Repo repo;
    // The failure answers at once; the other pages are held, so the sessions started with it are
    // still running when it comes.
    std::vector<FakeHistorySession> history;
    for (int s = 0; s < 10; ++s) {
        // Ten sessions of five items each, with every page held for 100 ms.
        FakeHistorySession session{"s" + std::to_string(s), {}, std::nullopt, 100ms};
        for (int m = 0; m < 5; ++m)
            session.items.push_back(item("m" + std::to_string(m), 1'700'000'000'000 + m, session.id + "-" + std::to_string(m)));
        history.push_back(std::move(session));
    }
    // s3 fails with 503 and answers at once, while the sessions started beside it are still held.
    history[3].failsWith = 503;
    history[3].delay = 0ms;
    serveHistory(repo.bed.backend, history, 50, 2);

    try {
        run(repo.repository.syncHistory());
        ADD_FAILURE() << "the sync did not fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status(), 503);
    }
    EXPECT_FALSE(repo.repository.syncRunning());
    // All ten listed sessions are stored, but only those before s3 hold their messages.
    EXPECT_EQ(repo.store.shell("SELECT count(*) FROM open_a_i_session_d_b"), "10");
    EXPECT_EQ(repo.store.shell("SELECT open_ai_session_id, count(*) FROM message_d_b WHERE open_ai_session_id "
                               "IN ('s0','s1','s2','s3') GROUP BY 1 ORDER BY 1"),
              "s0|5\ns1|5\ns2|5")
        << "the sessions before the failing one are whole, as one after another leaves them";
    // Sessions far enough after s3 never get a single request.
    for (const char* later : {"s7", "s8", "s9"})
        EXPECT_EQ(std::count_if(repo.bed.backend.requests().begin(), repo.bed.backend.requests().end(),
                                [&](const auto& r) { return r.path.ends_with(std::string("/") + later); }),
                  0)
            << later << ": no session starts after the failure";
}

namespace {

// Short sessions with one long, slow one among them, which the others could run far ahead of
// while it pages. Ids that the long session shares with the last one make the end state depend
// on the order of the writes.
std::vector<FakeHistorySession> historyWithALongSession(std::size_t longAt)
{
    std::vector<FakeHistorySession> history;
    const std::int64_t t0 = 1'700'000'000'000;
    const std::size_t count = 60;
    for (std::size_t s = 0; s < count; ++s) {
        const bool isLong = s == longAt;
        FakeHistorySession session{"session-" + std::to_string(s), {}, std::nullopt, isLong ? 10ms : 0ms};
        // The long session has 3000 items, thirty pages of 100 at 10 ms each; the others have 40
        // plus (s*37)%160 items.
        const std::size_t messages = isLong ? 3000 : 40 + (s * 37) % 160;
        for (std::size_t m = 0; m < messages; ++m) {
            std::optional<std::string> id = session.id + "-" + std::to_string(m);
            // The long session and session-59 (143 items) both take shared ids on every twentieth
            // item. session-59 writes last in turn, so shared-0 ends as its row, as the test below
            // expects.
            if ((isLong || s == count - 1) && m % 20 == 0)
                id = "shared-" + std::to_string(m);
            else if (m % 7 == 0)
                id.reset();
            auto one = item("message " + std::to_string(m) + " of " + session.id,
                            t0 + static_cast<std::int64_t>(s * 3'600'000 + m * 1000), id);
            one.role = m % 2 ? "assistant" : "user";
            session.items.push_back(std::move(one));
        }
        history.push_back(std::move(session));
    }
    return history;
}

// Writes of a few pages each, so that the bound is reached many times over in a small history.
constexpr std::size_t kSmallWrite = 300;

} // namespace

TEST(MessageRepository, TheRowsHeldStayWithinTheBoundAndTheStoreIsAsOneSessionAfterAnother)
{
    // The long session is placed first or in the middle, which changes which sessions run ahead of
    // it.
    for (const std::size_t longAt : {0u, 20u}) {
        SCOPED_TRACE("the long session at " + std::to_string(longAt));
        const auto history = historyWithALongSession(longAt);
        Repo inTurn;
        inTurn.repository.setSessionsInFlight(1);
        serveHistory(inTurn.bed.backend, history);
        run(inTurn.repository.syncHistory());

        Repo atOnce;
        // Small writes make the bound on held rows come into play often.
        atOnce.repository.setRowsPerWrite(kSmallWrite);
        serveHistory(atOnce.bed.backend, history);
        run(atOnce.repository.syncHistory());

        EXPECT_GT(atOnce.bed.backend.mostRequestsAtOnce(), 1) << "the others were fetched beside the long one";
        // At some point at least one full write's worth of rows was held, and never more than the
        // bound.
        EXPECT_GE(atOnce.repository.mostRowsHeld(), kSmallWrite);
        EXPECT_LE(atOnce.repository.mostRowsHeld(), atOnce.repository.rowsHeldBound());
        EXPECT_EQ(inTurn.store.shell("SELECT open_ai_session_id FROM message_d_b WHERE id = 'shared-0'"), "session-59");
        EXPECT_TRUE(storedRows(atOnce.store) == storedRows(inTurn.store))
            << "the rows and session times differ from one sync in turn";
    }
}

TEST(MessageRepository, AFailureOrAClearWhileFetchersWaitForRoomEndsTheSync)
{
    // The long session comes first and is slow: the others fill the room and wait for it.
    for (const bool clears : {false, true}) {
        SCOPED_TRACE(clears ? "the store is cleared" : "the long session fails");
        auto history = historyWithALongSession(0);
        if (!clears) {
            // In the failure case the long session fails after 200 ms, while the others are
            // waiting for room.
            history[0].failsWith = 503;
            history[0].delay = 200ms;
        }
        Repo repo;
        repo.repository.setRowsPerWrite(kSmallWrite);
        serveHistory(repo.bed.backend, history);
        const auto pagesOf = [&](const std::string& id) {
            return std::count_if(repo.bed.backend.requests().begin(), repo.bed.backend.requests().end(),
                                 [&](const auto& r) { return r.path.ends_with("/" + id); });
        };

        auto sync = repo.repository.syncHistory();
        if (clears) {
            // Ten of its thirty pages are fetched before the clear.
            ASSERT_TRUE(waitUntil([&] { return pagesOf("session-0") >= 10; }, 20s));
            run(repo.store.database->clear());
            run(std::move(sync));
            processEvents();
            EXPECT_EQ(repo.store.shell("SELECT (SELECT count(*) FROM message_d_b) + "
                                       "(SELECT count(*) FROM open_a_i_session_d_b)"),
                      "0");
            // Fewer than its thirty pages were requested, which shows paging stopped at the clear.
            EXPECT_LT(pagesOf("session-0"), 30) << "the long session's paging stopped at the clear";
        } else {
            try {
                run(std::move(sync));
                ADD_FAILURE() << "the sync did not fail";
            } catch (const HttpError& error) {
                EXPECT_EQ(error.status(), 503);
            }
            // What the sessions after it brought is not written, as one after another leaves the
            // store, and none starts after the failure.
            std::size_t started = 0;
            for (const auto& session : history)
                if (session.id != "session-0" && pagesOf(session.id) > 0)
                    ++started;
            EXPECT_GT(started, 0u) << "others were fetched beside the failing one";
            // Nothing is written: session-0 comes first and failed, so no later session's rows may
            // be stored ahead of it.
            EXPECT_EQ(repo.store.shell("SELECT count(*) FROM message_d_b"), "0");
            // Fewer than all 59 other sessions were started.
            EXPECT_LT(started, history.size() - 1) << "the sessions after those in flight did not start";
        }
        EXPECT_FALSE(repo.repository.syncRunning());
        // The bound on held rows holds on failure and on clear as well.
        EXPECT_LE(repo.repository.mostRowsHeld(), repo.repository.rowsHeldBound());
    }
}

namespace {

// Sessions of one to six pages with ids of their own and no empty page, so that every time the
// store ends with comes from the history. The pages of the first few are slow: the later ones,
// fetched beside them, are done long before them.
std::vector<FakeHistorySession> pagedHistory()
{
    std::vector<FakeHistorySession> history;
    const std::int64_t t0 = 1'700'000'000'000;
    // Each pair gives a session's item count and per-page delay; s1 to s4 page slowly, and s5
    // onward are fast.
    const std::vector<std::pair<std::size_t, std::chrono::milliseconds>> shapes{
        {50, 0ms}, {350, 40ms}, {380, 40ms}, {320, 40ms}, {550, 10ms},
        {120, 0ms}, {60, 0ms}, {210, 0ms}, {90, 0ms}, {140, 0ms}};
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        FakeHistorySession session{"s" + std::to_string(s), {}, std::nullopt, shapes[s].second};
        for (std::size_t m = 0; m < shapes[s].first; ++m)
            session.items.push_back(item("message " + std::to_string(m) + " of " + session.id,
                                         t0 + static_cast<std::int64_t>(s * 3'600'000 + m * 1000),
                                         session.id + "-" + std::to_string(m)));
        history.push_back(std::move(session));
    }
    return history;
}

// The stored rows, with the time of each session the sync did not finish read as "sync".
std::string storedRowsAfter(const ChatStore& store, std::chrono::system_clock::time_point syncStart)
{
    // The sync's start in whole seconds.
    const auto start = std::chrono::duration_cast<std::chrono::seconds>(syncStart.time_since_epoch()).count();
    return store.shell("SELECT * FROM message_d_b ORDER BY id") + "\n"
           + store.shell("SELECT id, CASE WHEN updated_at >= " + std::to_string(start)
                         + " THEN 'sync' ELSE updated_at END FROM open_a_i_session_d_b ORDER BY id");
}

// A whole sync of `history` into `repo`, one session after another.
void syncWholeInTurn(Repo& repo, const std::vector<FakeHistorySession>& history)
{
    repo.repository.setSessionsInFlight(1);
    serveHistory(repo.bed.backend, history);
    run(repo.repository.syncHistory());
}

std::string sessionTime(const ChatStore& store, const std::string& id)
{
    // The session's updated_at as text; it is empty when the session is not stored.
    return store.shell("SELECT updated_at FROM open_a_i_session_d_b WHERE id = '" + id + "'");
}

// No session holds the time a whole sync gives it while its rows differ from the whole sync's.
void expectNoSessionLooksWholeWithRowsMissing(const ChatStore& store, const ChatStore& whole)
{
    std::istringstream ids(whole.shell("SELECT id FROM open_a_i_session_d_b ORDER BY id"));
    for (std::string id; std::getline(ids, id);) {
        // Only sessions holding the whole sync's time are checked, since that time must come with
        // all of their rows.
        if (sessionTime(store, id) != sessionTime(whole, id))
            continue;
        const auto rowsQuery = "SELECT * FROM message_d_b WHERE open_ai_session_id = '" + id + "' ORDER BY id";
        EXPECT_TRUE(store.shell(rowsQuery) == whole.shell(rowsQuery)) << id << " has its time and rows missing";
    }
}

} // namespace

TEST(MessageRepository, ASessionWhosePageFailsPartWayKeepsItsRowsBeforeItButNotItsTimeWhateverTheFetchers)
{
    const auto history = pagedHistory();
    Repo whole;
    syncWholeInTurn(whole, history);
    // The fifth session fails on its fourth page while the slow ones before it are still paging.
    auto failing = history;
    // s4 fails on page index 3, after three pages of 100, so it keeps 300 rows.
    failing[4].failsWith = 503;
    failing[4].failingPage = 3;

    std::string stored[2];
    for (const int fetchers : {1, MessageRepositoryImpl::defaultSessionsInFlight}) {
        SCOPED_TRACE(std::to_string(fetchers) + " fetcher(s)");
        Repo repo;
        repo.repository.setSessionsInFlight(fetchers);
        serveHistory(repo.bed.backend, failing);
        const auto syncStart = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        try {
            run(repo.repository.syncHistory());
            ADD_FAILURE() << "the sync did not fail";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.status(), 503);
        }
        if (fetchers > 1) {
            EXPECT_GT(repo.bed.backend.mostRequestsAtOnce(), 1);
        }
        // For each session: its row count, its first id, and the spread of created_at. With items
        // a second apart, a spread of count minus one shows the rows are its first ones with no
        // gap.
        EXPECT_EQ(repo.store.shell("SELECT open_ai_session_id, count(*), min(id), max(created_at) - min(created_at) "
                                   "FROM message_d_b GROUP BY 1 ORDER BY 1"),
                  "s0|50|s0-0|49\ns1|350|s1-0|349\ns2|380|s2-0|379\ns3|320|s3-0|319\ns4|300|s4-0|299")
            << "the sessions before it whole, its three pages before the failure, nothing after it";
        EXPECT_EQ(sessionTime(repo.store, "s3"), sessionTime(whole.store, "s3"));
        // s4 keeps the time of the sync's start rather than its whole time, because its later rows
        // are missing.
        EXPECT_GE(std::stoll(sessionTime(repo.store, "s4")), syncStart.time_since_epoch().count())
            << "it keeps the time of the sync's start";
        expectNoSessionLooksWholeWithRowsMissing(repo.store, whole.store);
        // Index 0 holds the result for one fetcher and index 1 for several.
        stored[fetchers > 1] = storedRowsAfter(repo.store, syncStart);

        // After a failed sync, a full sync still brings the store to the whole state.
        serveHistory(repo.bed.backend, history);
        run(repo.repository.syncHistory());
        EXPECT_TRUE(storedRows(repo.store) == storedRows(whole.store)) << "the next sync brings the whole history";
    }
    EXPECT_TRUE(stored[0] == stored[1]) << "one fetcher and several leave the store differently";
}

namespace {

// A write the store refuses: a trigger on the row `table` gets with this id and time (any time
// when empty), and the place, in the rows of the history in the order of the ids, of the row
// whose write it is.
struct FailingWrite {
    std::string name;
    std::string table;
    std::string id;
    std::string time;
    std::size_t row = 0;
};

std::vector<FailingWrite> failingWrites(const std::vector<FakeHistorySession>& history, const ChatStore& whole)
{
    // Prefix sums give where each session's rows start in the history: 0, 50, 400, 780, 1100, 1650
    // and so on.
    std::vector<std::size_t> starts{0};
    for (const auto& session : history)
        starts.push_back(starts.back() + session.items.size());
    // s4-400 is row 1100 + 400 = 1500, and s0-0 is row 0. s3's whole time is written with its last
    // row, 1099, so an earlier write of s3 carrying the sync-start time passes the trigger.
    return {{"a row batch", "message_d_b", "s4-400", "", starts[4] + 400},
            {"the first batch", "message_d_b", "s0-0", "", 0},
            // A session's time goes with its last row.
            {"a session's time", "open_a_i_session_d_b", "s3", sessionTime(whole, "s3"), starts[4] - 1}};
}

// Per session, what the writes before the failing one stored, as they are cut every
// `rowsPerWrite` rows of the history in the order of the ids: its first rows, then its time
// (or the time of the sync's start) as "id|rows|whole" or "id|rows|sync".
std::string storeBeforeTheFailingWrite(const std::vector<FakeHistorySession>& history, std::size_t rowsPerWrite,
                                       std::size_t failingRow)
{
    // Rounds the failing row down to a whole write. Row 1500 gives 1500 at 300 per write and 0 at
    // 10000; row 1099 gives 1000 at 100 per write.
    const auto written = failingRow / rowsPerWrite * rowsPerWrite;
    std::string out;
    std::size_t start = 0;
    for (const auto& session : history) {
        const auto end = start + session.items.size();
        // With 1000 rows written, s3 (rows 780 to 1100) gets 220 rows and reads 'sync'.
        const auto rows = std::clamp(written, start, end) - start;
        out += session.id + "|" + std::to_string(rows) + "|" + (end <= written ? "whole" : "sync") + "\n";
        start = end;
    }
    return out;
}

// The same of `store`, with the time the whole sync gives a session read as "whole"; and, in
// `rowsMissing`, each session whose rows are not the first ones of the whole store's.
std::string storePerSession(const ChatStore& store, const ChatStore& whole, std::chrono::system_clock::time_point syncStart,
                            std::string& rowsMissing)
{
    const auto start = std::chrono::duration_cast<std::chrono::seconds>(syncStart.time_since_epoch()).count();
    std::string out;
    std::istringstream ids(whole.shell("SELECT id FROM open_a_i_session_d_b ORDER BY id"));
    for (std::string id; std::getline(ids, id);) {
        const auto rows = store.shell("SELECT count(*) FROM message_d_b WHERE open_ai_session_id = '" + id + "'");
        const auto time = sessionTime(store, id);
        // Times equal to the whole sync read 'whole', times at or after the start read 'sync', and
        // any other time is shown as it is, so a stray time shows up in the diff.
        out += id + "|" + rows + "|"
               + (time == sessionTime(whole, id) ? "whole" : std::stoll(time) >= start ? "sync" : time) + "\n";
        const auto rowsQuery = "SELECT * FROM message_d_b WHERE open_ai_session_id = '" + id + "' ORDER BY created_at";
        // The session's rows in time order must equal the first rows of the same session in the
        // whole store.
        if (store.shell(rowsQuery) != whole.shell(rowsQuery + " LIMIT " + rows))
            rowsMissing += id + " ";
    }
    return out;
}

} // namespace

TEST(MessageRepository, AFailedWriteStoresNothingOfItselfAndNoWriteFollowsWhateverTheFetchers)
{
    const auto history = pagedHistory();
    Repo whole;
    syncWholeInTurn(whole, history);

    for (const auto& failing : failingWrites(history, whole.store)) {
        for (const std::size_t rowsPerWrite : {100u, 300u, 10000u}) {
            std::string stored[2];
            for (const int fetchers : {1, MessageRepositoryImpl::defaultSessionsInFlight}) {
                SCOPED_TRACE("the store refuses " + failing.name + ", " + std::to_string(rowsPerWrite)
                             + " rows per write, " + std::to_string(fetchers) + " fetcher(s)");
                Repo repo;
                repo.repository.setSessionsInFlight(fetchers);
                repo.repository.setRowsPerWrite(rowsPerWrite);
                // The slow pages only matter to fetchers side by side.
                auto served = history;
                // With one fetcher the delays would only slow the test down.
                if (fetchers == 1)
                    for (auto& session : served)
                        session.delay = 0ms;
                serveHistory(repo.bed.backend, served);
                const auto refuse = [&](bool on) {
                    // A trigger that aborts the insert of that one row makes its write fail with
                    // an SQLite error; an empty time matches any time.
                    const auto sql = on ? "CREATE TRIGGER refuse_one BEFORE INSERT ON " + failing.table
                                              + " WHEN NEW.id = '" + failing.id + "'"
                                              + (failing.time.empty() ? "" : " AND NEW.updated_at = " + failing.time)
                                              + " BEGIN SELECT RAISE(ABORT, 'the disk refused the write'); END"
                                        : std::string("DROP TRIGGER refuse_one");
                    run(awaited(repo.store.database->submit<void>([sql](sqlite3* db) { db::execute(db, sql); })));
                };
                refuse(true);
                const auto syncStart = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
                EXPECT_THROW(run(repo.repository.syncHistory()), db::SqliteError);
                EXPECT_FALSE(repo.repository.syncRunning());
                if (fetchers > 1) {
                    EXPECT_GT(repo.bed.backend.mostRequestsAtOnce(), 1);
                }

                std::string rowsMissing;
                EXPECT_EQ(storePerSession(repo.store, whole.store, syncStart, rowsMissing),
                          storeBeforeTheFailingWrite(history, rowsPerWrite, failing.row))
                    << "the writes before the refused one, and nothing of it or after it";
                EXPECT_EQ(rowsMissing, "") << "these do not hold their first rows";
                expectNoSessionLooksWholeWithRowsMissing(repo.store, whole.store);
                stored[fetchers > 1] = storedRowsAfter(repo.store, syncStart);

                // Drops the trigger, so the second sync can bring the whole history.
                refuse(false);
                run(repo.repository.syncHistory());
                EXPECT_TRUE(storedRows(repo.store) == storedRows(whole.store)) << "the next sync brings the whole history";
            }
            // One fetcher and several must leave identical stores for every failing write and
            // write size.
            EXPECT_TRUE(stored[0] == stored[1]) << failing.name << ", " << rowsPerWrite
                                                << " rows per write: one fetcher and several leave the store differently";
        }
    }
}

TEST(MessageMappers, CarryTheFieldsEachDirectionNames)
{
    MessageNetworkMapper mapper;
    MessageNetwork network;
    network.content = "hi";
    network.role = MessageSenderType::assistant;
    network.timestamp = 1'700'000'000'123;
    // Only the session id is set; itemId and the time stay empty.
    network.openAiSession = {"s1", std::nullopt, std::nullopt};
    network.proToolsSession = {"Song", "/p/Song.ptx"};
    network.modality = AgentModality::voice;

    const auto message = mapper.fromNetwork(network);
    EXPECT_EQ(message.openAiSessionId, "s1");
    EXPECT_EQ(message.proToolsSessionName, "Song");
    EXPECT_EQ(toEpochMillis(message.createdAt), 1'700'000'000'123);
    // Without an itemId, the id starts with the session id and the millisecond time.
    EXPECT_EQ(message.id.rfind("s1-1700000000123-", 0), 0u) << message.id;
    auto otherContent = network;
    otherContent.content = "ho";
    auto otherSession = network;
    otherSession.openAiSession.id = "s2";
    EXPECT_NE(mapper.fromNetwork(otherContent).id, message.id) << "same millisecond, other message";
    EXPECT_NE(mapper.fromNetwork(otherSession).id, message.id);
    // The derived id is deterministic, so a repeated sync maps an item to the same row.
    EXPECT_EQ(mapper.fromNetwork(network).id, message.id) << "the same item maps to the same row";
    network.openAiSession.itemId = "item-7";
    // When an itemId is present, it is used as the id unchanged.
    EXPECT_EQ(mapper.fromNetwork(network).id, "item-7");

    auto outOfRange = network;
    outOfRange.timestamp = std::numeric_limits<std::int64_t>::max();
    // A timestamp too large to convert is rejected with ArgumentError.
    EXPECT_THROW(mapper.fromNetwork(outOfRange), ArgumentError);

    const auto back = mapper.toNetwork(message, {"session", at(1)}, {"Mix"});
    // The network form carries the given session's id, the message id as the item id, and the time
    // in milliseconds.
    EXPECT_EQ(back.openAiSession, (OpenAISessionNetwork{"session", message.id, 1'700'000'000'123}));
    // The Pro Tools path is sent as the placeholder TBD.
    EXPECT_EQ(back.proToolsSession, (ProToolsSessionNetwork{"Mix", "TBD"}));
    EXPECT_EQ(back.role, MessageSenderType::assistant);
    EXPECT_EQ(back.modality, AgentModality::voice);

    MessageEntity row = MessageDbMapper{}.toDb(message);
    row.proToolsSessionPath = "/dropped";
    // The database row keeps a path, but mapping back drops it, so the message compares equal to
    // the original.
    EXPECT_EQ(MessageDbMapper{}.fromDb(row), message) << "the path does not come back";
    // toString prints the fields in this order, with the enums prefixed by their type name.
    EXPECT_EQ(message.toString().rfind("Message(id: " + message.id + ", openAiSessionId: s1, proToolsSessionName: Song, "
                                       "content: hi, senderType: MessageSenderType.assistant, modality: AgentModality.voice, createdAt: ",
                                       0),
              0u);
}
