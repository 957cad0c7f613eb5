#include "api/routes/BackendTestBed.h"
#include "core/database/MessageDao.h"
#include "core/messages/MessageRepositoryImpl.h"
#include "fakebackend/FakeHistory.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace tandrel;

namespace {

template <class T>
QCoro::Task<void> awaitFuture(db::DbFuture<T> future)
{
    co_await future;
}

class NoSession : public SessionStateDataSource {
public:
    QCoro::Task<SessionState> getCurrentSessionState() override { co_return SessionState{}; }
};

// 10,000 messages in one batch into a fresh file: the goal is under 100 ms.
void BM_InsertTenThousandMessagesInOneBatch(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        auto database = std::make_shared<YoxDatabase>(
            DatabaseConnection::file(dir.filePath("yox_database.sqlite").toStdString()));
        MessageDao dao(database);
        QCoro::waitFor(awaitFuture(database->select<db::SessionTable>({}))); // open the file first
        std::vector<MessageEntity> rows;
        rows.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            MessageEntity row;
            row.id = "message-" + std::to_string(i);
            row.content = "a message of the chat history, number " + std::to_string(i);
            row.openAiSessionId = "session-" + std::to_string(i / 250);
            row.proToolsSessionName = "Song";
            row.createdAt = std::chrono::system_clock::now();
            rows.push_back(std::move(row));
        }
        const auto start = std::chrono::steady_clock::now();
        QCoro::waitFor(dao.addMessage(std::move(rows)));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_InsertTenThousandMessagesInOneBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A full history sync of 200 sessions × 250 messages (604 pages) from the fake backend while both
// lists are watched, with each answer held the argument's milliseconds longer as a far backend's
// round trip: the time, the watchers' emissions and the longest stall of the event loop. The goals:
// under 2 s with no added latency, under 5 s with 30 ms.
void BM_SyncTwoHundredSessionsWithWatchers(benchmark::State& state)
{
    std::vector<fakebackend::FakeHistorySession> history;
    const std::int64_t t0 = 1'700'000'000'000;
    for (int s = 0; s < 200; ++s) {
        fakebackend::FakeHistorySession session{"session-" + std::to_string(s), {}};
        for (int m = 0; m < 250; ++m) {
            fakebackend::FakeHistoryItem item;
            item.content = "message " + std::to_string(m) + " of session " + std::to_string(s);
            item.role = m % 2 ? "assistant" : "user";
            item.timestamp = t0 + s * 1'000'000 + m * 1000;
            item.itemId = session.id + "-" + std::to_string(m);
            session.items.push_back(std::move(item));
        }
        history.push_back(std::move(session));
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        test::BackendTestBed bed;
        fakebackend::serveHistory(bed.backend, history);
        bed.backend.setLatency(std::chrono::milliseconds(state.range(0)));
        auto database = std::make_shared<YoxDatabase>(
            DatabaseConnection::file(dir.filePath("yox_database.sqlite").toStdString()));
        MessageRepositoryImpl repository(database, std::make_shared<OpenAiSessionDao>(database),
                                         std::make_shared<MessageDao>(database),
                                         std::shared_ptr<YoxApi>(&bed.api, [](YoxApi*) {}),
                                         std::make_shared<NoSession>());
        int messageEmissions = 0, sessionEmissions = 0;
        std::size_t lastCount = 0;
        auto messages = repository.getMessagesStream().listen([&](const std::vector<Message>& list) {
            ++messageEmissions;
            lastCount = list.size();
        });
        auto sessions = repository.getMessageSessionsStream().listen(
            [&](const std::vector<MessageSession>&) { ++sessionEmissions; });

        // A 1 ms ticker: the longest gap between its ticks is the longest stall.
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
        });
        const auto start = std::chrono::steady_clock::now();
        sinceTick.start();
        ticker.start();
        QCoro::waitFor(repository.syncHistory());
        const auto syncEnd = std::chrono::steady_clock::now();
        // The last batch's result reaches the watcher a little later.
        QElapsedTimer settle;
        settle.start();
        while (lastCount < 50000 && settle.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ticker.stop();
        state.SetIterationTime(std::chrono::duration<double>(syncEnd - start).count());
        state.counters["message_emissions"] = messageEmissions;
        state.counters["session_emissions"] = sessionEmissions;
        state.counters["longest_stall_ms"] = static_cast<double>(longestStall);
        state.counters["messages_listed"] = static_cast<double>(lastCount);
        // Without added latency the fake answers each request as it comes, so this is 1 there.
        state.counters["requests_held_at_once"] = bed.backend.mostRequestsAtOnce();
        // Fetched rows not yet written, at their most: within two writes' worth and a page per fetch.
        state.counters["most_rows_held"] = static_cast<double>(repository.mostRowsHeld());
        state.counters["rows_held_bound"] = static_cast<double>(repository.rowsHeldBound());
    }
}
BENCHMARK(BM_SyncTwoHundredSessionsWithWatchers)
    ->ArgName("added_latency_ms")
    ->Arg(0)
    ->Arg(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
