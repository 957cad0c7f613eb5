/*
 * Runs the chat store on one worker thread. Jobs are queued under a mutex with increasing sequence
 * numbers; the worker opens the file on demand, runs each job and collects the tables SQLite's
 * update hook reports. Changes are passed on only once the connection is back in autocommit mode,
 * then batched into at most one watcher notification per 200 ms. Only watchers of touched tables
 * whose first read came before the change are rerun. Opening failures are retried per job and
 * reported to onOpenChange only when the state switches between usable and failed.
 */
#include "YoxDatabase.h"

#include "core/config/PlainPrint.h"
#include "core/log/LogService.h"
#include "core/notices/NoticeLine.h"
#include "core/paths/AppPaths.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tandrel {

namespace {
// Key under which the notice line shows, and later withdraws, the open-failure message.
constexpr const char* kStoreNotice = "chat-store";
} // namespace

DatabaseConnection DatabaseConnection::applicationSupportFile()
{
    DatabaseConnection connection;
    // Evaluated on the worker at each opening attempt, not when the connection is built.
    connection.path = [] {
        return QDir(QString::fromStdString(AppPaths::applicationSupport())).filePath("yox_database.sqlite").toStdString();
    };
    connection.onOpenChange = [](const std::string& path, const std::optional<std::string>& error) {
        // A recovery undoes what the failure branch below posted: a log line, and the notice is
        // withdrawn.
        if (!error) {
            LogService::i("The chat store at " + path + " is open again");
            NoticeLine::withdraw(kStoreNotice);
            return;
        }
        const std::string text = "Cannot open the chat store at " + path
                                 + "; chat history is not kept on this computer until it opens. To fix: make sure "
                                   "the folder exists and is writable and the disk has free space, close any other "
                                   "program that holds the file, or move a damaged file aside (a new one is made). "
                                   "The store tries again at its next use.";
        // Before the log runs (the configuration is still loading) the line goes where the
        // configuration's own messages go.
        if (LogService::enabled(LogLevel::error))
            LogService::e(text, *error);
        else
            plainPrint(text + " Error: " + *error);
        NoticeLine::post(kStoreNotice, "Chat history cannot be saved on this computer (see the log)");
    };
    return connection;
}

DatabaseConnection DatabaseConnection::file(std::string path)
{
    DatabaseConnection connection;
    // No onOpenChange here: opening failures of this connection reach only the failing statements.
    connection.path = [path = std::move(path)] { return path; };
    return connection;
}

namespace {

void setTemporaryFolderOnce()
{
    static std::once_flag once;
    // sqlite3_temp_directory is process-wide, hence call_once; a folder set earlier by anyone is
    // kept, and sqlite3_mprintf gives SQLite a heap copy of the text.
    std::call_once(once, [] {
        const auto folder = AppPaths::temporary();
        if (!folder.empty() && !sqlite3_temp_directory)
            sqlite3_temp_directory = sqlite3_mprintf("%s", folder.c_str());
    });
}

// Tables named sqlite_ belong to SQLite itself, so writes to them wake no watcher.
bool isInternalTable(const char* name) { return std::string_view(name).starts_with("sqlite_"); }

// Rows already reported as unreadable, by file, table and id.
struct UnreadableRows {
    std::mutex mutex;
    std::set<std::string> reported;
};

} // namespace

struct YoxDatabase::Worker {
    // run gets the open connection; fail gets the opening error instead; sequence is the job's
    // place in submission order.
    struct Job {
        std::function<void(sqlite3*)> run;
        std::function<void(std::exception_ptr)> fail;
        std::uint64_t sequence = 0;
    };
    struct Watcher {
        std::string table;
        // Its first result comes from this job; changes of earlier jobs are already in it.
        std::uint64_t firstJob = 0;
        std::function<void(sqlite3*)> rerun;
        std::function<void(std::exception_ptr)> fail;
    };

    DatabaseConnection connection;
    sqlite3* db = nullptr;
    // The last opening failure; the next statement tries again.
    std::exception_ptr openError;
    // True from a reported open failure until the matching recovery report.
    bool reportedFailure = false;
    std::set<std::string> changed; // tables touched since the last notification (worker only)

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    // Shared by jobs and watchers' first runs, so notifyWatchers can compare their positions.
    std::uint64_t nextSequence = 1;

    std::mutex watchersMutex;
    // Keyed by subscription id and guarded by its own mutex: a cancel erases from the caller's
    // thread while the worker iterates.
    std::map<std::uint64_t, std::shared_ptr<Watcher>> watchers;
    std::uint64_t nextWatcher = 1;

    std::thread thread;

    // The thread starts in the body: members declared after `thread` (the flush state) are only
    // initialised once the member initialisers have all run.
    explicit Worker(DatabaseConnection c) : connection(std::move(c)) { thread = std::thread([this] { loop(); }); }

    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            // stopping is acted on only once the queue is empty, so jobs already queued still run
            // first; a notification not yet due is not sent.
            stopping = true;
        }
        wake.notify_one();
        thread.join();
        // Closed only after join, so no job can still be using the handle.
        if (db)
            sqlite3_close_v2(db);
    }

    void post(Job job)
    {
        {
            std::lock_guard lock(mutex);
            job.sequence = nextSequence++;
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    // Registers the watcher and queues its first run in one step, so no change is missed or
    // reported twice.
    void addWatcher(std::uint64_t id, std::shared_ptr<Watcher> watcher, Job first)
    {
        {
            std::lock_guard lock(mutex);
            // Numbering the first run and inserting the watcher under the queue lock leaves no job
            // numbered between them. Lock order is queue mutex, then watchersMutex; nowhere else
            // takes both.
            first.sequence = nextSequence++;
            watcher->firstJob = first.sequence;
            {
                std::lock_guard watchersLock(watchersMutex);
                watchers.emplace(id, std::move(watcher));
            }
            jobs.push_back(std::move(first));
        }
        wake.notify_one();
    }

    void loop()
    {
        for (;;) {
            Job job;
            bool haveJob = false;
            {
                std::unique_lock lock(mutex);
                auto ready = [&] { return stopping || !jobs.empty(); };
                // With a flush pending, the wait also ends at its due time, so a burst's tail is
                // reported without a further job.
                if (flushAt)
                    wake.wait_until(lock, *flushAt, ready);
                else
                    wake.wait(lock, ready);
                if (!jobs.empty()) {
                    job = std::move(jobs.front());
                    jobs.pop_front();
                    haveJob = true;
                } else if (stopping) {
                    return;
                }
            }
            if (haveJob) {
                // An opening failure fails only this job; the next job tries to open again.
                if (!ensureOpen()) {
                    job.fail(openError);
                    continue;
                }
                job.run(db);
                // Called after every job, but changes made inside a still-open transaction are
                // held back.
                collectChanges(job.sequence);
            }
            flushIfDue();
        }
    }

    // Watchers re-run at most once per interval: the first change after a quiet spell is
    // reported at once, the rest of a burst (a sync's many batches) together at its end.
    static constexpr auto minNotifyInterval = std::chrono::milliseconds(200);
    std::set<std::string> pendingTables;
    std::uint64_t pendingSequence = 0;
    std::optional<std::chrono::steady_clock::time_point> flushAt;
    std::chrono::steady_clock::time_point lastNotify{};

    void collectChanges(std::uint64_t sequence)
    {
        // Autocommit off means a transaction is still open and its changes are uncommitted; they
        // stay in `changed` until a later job ends outside one.
        if (changed.empty() || !sqlite3_get_autocommit(db))
            return;
        pendingTables.merge(changed);
        changed.clear();
        pendingSequence = sequence;
        // Later changes of a burst join pendingTables without moving flushAt. Example: last
        // notification at 0 ms, a change at 50 ms gives flushAt 200 ms; a change at 900 ms with
        // nothing pending gives 900 ms, flushed right after its job.
        if (!flushAt)
            flushAt = std::max(std::chrono::steady_clock::now(), lastNotify + minNotifyInterval);
    }

    void flushIfDue()
    {
        if (!flushAt || std::chrono::steady_clock::now() < *flushAt)
            return;
        flushAt.reset();
        // exchange hands the set over and leaves it empty; lastNotify is taken after the reruns,
        // so their time counts toward the interval.
        notifyWatchers(std::exchange(pendingTables, {}), pendingSequence);
        lastNotify = std::chrono::steady_clock::now();
    }

    // Runs on the worker inside the writing statement, so `changed` needs no lock.
    static void onUpdate(void* self, int, const char*, const char* table, sqlite3_int64)
    {
        if (!isInternalTable(table))
            static_cast<Worker*>(self)->changed.insert(table);
    }

    // A failed opening is not kept: a lock that has gone or space freed lets the next statement
    // in. The owner hears of the change from usable to failed and back, not of every try.
    bool ensureOpen()
    {
        if (db)
            return true;
        std::string path;
        try {
            // Re-read on each try, so a changed path is picked up.
            path = connection.path();
            open(path);
            openError = nullptr;
            if (reportedFailure) {
                reportedFailure = false;
                if (connection.onOpenChange)
                    connection.onOpenChange(path, std::nullopt);
            }
            return true;
        } catch (...) {
            // open may already hold a handle when a later step throws, for example a refused
            // schema version; it is closed so the next try starts fresh.
            if (db) {
                sqlite3_close_v2(db);
                db = nullptr;
            }
            openError = std::current_exception();
            if (!reportedFailure) {
                reportedFailure = true;
                if (connection.onOpenChange)
                    connection.onOpenChange(path, errorText(openError));
            }
            return false;
        }
    }

    void open(const std::string& path)
    {
        setTemporaryFolderOnce();
        // SQLITE_OPEN_CREATE makes the file but not its folder, so the folder is made first.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        const int rc = sqlite3_open_v2(path.c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            db::throwSqlite(db, rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, static_cast<int>(connection.lockWait.count()));
        std::int64_t version = 0;
        {
            db::Statement statement(db, "PRAGMA user_version");
            if (statement.step())
                version = statement.integer(0);
        }
        // Version 0 is a new or empty file: both tables and the version are written in one
        // transaction, so a failure leaves it at 0 for the next try. Any other version but
        // schemaVersion is refused through ensureOpen like any opening failure.
        if (version == 0) {
            YoxDatabase::inTransaction(db, [&] {
                db::execute(db, db::SessionTable::createSql);
                db::execute(db, db::MessageTable::createSql);
                db::execute(db, "PRAGMA user_version = 1");
            });
        } else if (version != YoxDatabase::schemaVersion) {
            throw db::SchemaVersionError("The database schema version changed from " + std::to_string(version)
                                         + " to " + std::to_string(YoxDatabase::schemaVersion)
                                         + " and no upgrade strategy is defined");
        }
        // `this` is the hook's context; the hook lives as long as the handle, which the destructor
        // closes after the thread has ended.
        sqlite3_update_hook(db, &Worker::onUpdate, this);
    }

    // After committed changes, the watched queries of the touched tables run again; a watcher
    // whose first result was read after the last of those changes already has them.
    void notifyWatchers(const std::set<std::string>& tables, std::uint64_t sequence)
    {
        std::vector<std::shared_ptr<Watcher>> targets;
        {
            std::lock_guard lock(watchersMutex);
            // Example: changes last collected by job 7 rerun a watcher first read by job 5, but
            // not one first read by job 9.
            for (const auto& [id, watcher] : watchers)
                if (watcher->firstJob < sequence && tables.contains(watcher->table))
                    targets.push_back(watcher);
        }
        // Reruns happen outside watchersMutex, so a cancel is not blocked by a slow read; the
        // shared_ptr keeps each target alive until its rerun ends.
        for (const auto& watcher : targets)
            watcher->rerun(db);
    }
};

YoxDatabase::YoxDatabase(DatabaseConnection connection) : worker_(std::make_unique<Worker>(std::move(connection))) {}

YoxDatabase::~YoxDatabase() = default;

void YoxDatabase::openSoon()
{
    // An empty job that only makes the worker open the file; its failure sink drops the error,
    // which onOpenChange reports.
    post([](sqlite3*) {}, [](std::exception_ptr) {});
}

std::vector<std::string_view> YoxDatabase::allTables() { return {db::SessionTable::name, db::MessageTable::name}; }

void YoxDatabase::post(std::function<void(sqlite3*)> run, std::function<void(std::exception_ptr)> fail)
{
    worker_->post({std::move(run), std::move(fail)});
}

Subscription YoxDatabase::addWatcher(std::string table, std::function<void(sqlite3*)> rerun,
                                     std::function<void(std::exception_ptr)> fail)
{
    auto watcher = std::make_shared<Worker::Watcher>(Worker::Watcher{std::move(table), 0, std::move(rerun), fail});
    std::uint64_t id = 0;
    {
        std::lock_guard lock(worker_->watchersMutex);
        id = worker_->nextWatcher++;
    }
    // The first-run job holds only a weak pointer, so a subscription cancelled before that job
    // runs skips the read.
    std::weak_ptr<Worker::Watcher> weak = watcher;
    worker_->addWatcher(id, watcher,
                        {[weak](sqlite3* connection) {
                             if (auto w = weak.lock())
                                 w->rerun(connection);
                         },
                         [weak](std::exception_ptr error) {
                             if (auto w = weak.lock())
                                 w->fail(error);
                         }});
    Worker* worker = worker_.get();
    // Captures the raw Worker pointer, so the subscription must be cancelled while this
    // YoxDatabase exists.
    return Subscription([worker, id] {
        std::lock_guard lock(worker->watchersMutex);
        worker->watchers.erase(id);
    });
}

void YoxDatabase::inTransaction(sqlite3* connection, const std::function<void()>& body)
{
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy file fails here, after
    // lockWait, rather than midway through the body.
    db::execute(connection, "BEGIN IMMEDIATE");
    try {
        body();
        db::execute(connection, "COMMIT");
    } catch (...) {
        // SQLite may already have rolled back by itself after some errors; ROLLBACK's own result
        // is ignored so the body's exception is the one rethrown.
        if (!sqlite3_get_autocommit(connection))
            sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void YoxDatabase::reportUnreadableRow(sqlite3* connection, std::string_view table, const std::string& id,
                                      const FormatError& error)
{
    // Function-local static, shared by every YoxDatabase in the process; hence the file name in
    // the key.
    static UnreadableRows rows;
    const char* file = sqlite3_db_filename(connection, "main");
    std::string key = std::string(file ? file : "") + '\n' + std::string(table) + '\n' + id;
    {
        std::lock_guard lock(rows.mutex);
        // insert reports false for a key already present, so only a row's first failure is logged.
        if (!rows.reported.insert(std::move(key)).second)
            return;
    }
    LogService::e("A stored row of " + std::string(table) + " (id " + id + ") cannot be read and is left out",
                  error.what());
}

std::string YoxDatabase::insertSql(std::string_view table, const db::ColumnValues& values)
{
    // Column names are spliced in, values only bound. Example: columns id and text give INSERT OR
    // REPLACE INTO t (id, text) VALUES (?, ?).
    std::string sql = "INSERT OR REPLACE INTO " + std::string(table) + " (";
    std::string marks;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sql += (i ? ", " : "") + std::string(values[i].first);
        marks += i ? ", ?" : "?";
    }
    return sql + ") VALUES (" + marks + ")";
}

void YoxDatabase::insertRow(sqlite3* connection, std::string_view table, const db::ColumnValues& values)
{
    db::Statement statement(connection, insertSql(table, values));
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), values[i].second);
    // An insert returns no row, so step's result is not needed; a failure throws.
    statement.step();
}

QCoro::Task<void> YoxDatabase::clear()
{
    // Bumped now, on the loop: a sync that started earlier sees it before its next write.
    ++generation_;
    auto* worker = worker_.get();
    // The job runs on the worker, the only thread that touches `changed`, so writing it through
    // the raw pointer needs no lock.
    auto done = submit<void>([worker](sqlite3* connection) {
        // The pragma is a no-op inside a transaction, so it is switched around it.
        db::execute(connection, "PRAGMA foreign_keys = OFF");
        inTransaction(connection, [&] {
            db::execute(connection, "DELETE FROM message_d_b");
            db::execute(connection, "DELETE FROM open_a_i_session_d_b");
        });
        // A DELETE without WHERE skips the update hook, so the tables are named here.
        worker->changed.insert(std::string(db::MessageTable::name));
        worker->changed.insert(std::string(db::SessionTable::name));
        db::execute(connection, "PRAGMA foreign_keys = ON");
    });
    // A failure of any statement in the job reaches the awaiting caller here.
    co_await done;
}

} // namespace tandrel
