/*
 * Reports errors to the crash-report service and sets up the process-wide hooks that record fatal
 * crashes. CrashReporter builds events from its current scope and hands each envelope to Sender.
 * Sender's worker thread posts the envelopes one at a time and, after each reply, deletes the
 * crash file the item carried or keeps it. startCrashReporter stores the reporter as a weak
 * pointer in running, installs the uncaught-error, std::terminate and fatal-signal handlers, arms
 * this process's crash file, and then queues the files a previous run left. Each scope change goes
 * both to the reporter and to the prepared crash file.
 */
#include "core/crash/CrashReporter.h"

#include "core/async/UncaughtErrors.h"
#include "core/config/PlainPrint.h"
#include "core/http/ReplyFailure.h"
#include "core/crash/CrashFile.h"
#include "core/errors/AppError.h"
#include "core/http/RetryAfter.h"
#include "core/log/LogService.h"
#include "core/paths/AppPaths.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QThread>

#include <signal.h>

#include <array>
#include <condition_variable>
#include <deque>

#ifndef SENTRY_DSN
#define SENTRY_DSN ""
#endif
#ifndef TANDREL_CRASH_RELEASE
#define TANDREL_CRASH_RELEASE "tandrel@0.0.0"
#endif

namespace tandrel {

namespace {

void warn(const std::string& message)
{
    // The reporter starts before the configuration has started the log.
    if (LogService::enabled(LogLevel::warning))
        LogService::w(message);
    else
        plainPrint("⚠️ " + message);
}

} // namespace

CrashReporterOptions CrashReporterOptions::fromBuild()
{
    CrashReporterOptions options;
    // Both values come from build-time macros. Without them the DSN is empty, which leaves the
    // reporter disabled.
    options.dsn = SENTRY_DSN;
    options.release = TANDREL_CRASH_RELEASE;
    return options;
}

// Sends one envelope at a time from its own thread; the queue is shared with capturing threads.
struct CrashReporter::Sender {
    // One envelope body. An empty file means the event came from captureException and leaves
    // nothing to remove.
    struct Item {
        std::string body;
        std::string file; // the crash file to remove once the service took the event
    };

    SentryDsn dsn;
    std::chrono::milliseconds timeout;
    // The most items the queue holds; the item being sent does not count.
    std::size_t limit;

    QThread thread;
    // Lives on thread, so every lambda invoked on it, and every reply handler bound to it, runs
    // there.
    QObject* worker = nullptr;
    QNetworkAccessManager* manager = nullptr; // made and used on `thread` only

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Item> queue;
    // True from taking an item until its reply is handled, so sendNext never has two requests in
    // flight.
    bool busy = false;
    bool stopping = false;
    // Until this time passes, add refuses every item. The default lies in the past, so nothing is
    // paused at start.
    std::chrono::steady_clock::time_point pausedUntil{};

    Sender(SentryDsn d, std::chrono::milliseconds t, std::size_t l) : dsn(std::move(d)), timeout(t), limit(l)
    {
        thread.setObjectName(QStringLiteral("CrashReportSender"));
        worker = new QObject;
        worker->moveToThread(&thread);
        thread.start();
    }

    ~Sender()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            // Cleared under the lock, so any queued sendNext call finds stopping set and nothing
            // to take.
            queue.clear();
        }
        // Aborting the request in flight calls its handler, which now sends nothing more.
        QMetaObject::invokeMethod(
            worker, [this] {
                delete manager;
                manager = nullptr;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        // The worker is deleted only after the thread has stopped, so no queued call can still
        // reach it.
        delete worker;
    }

    bool add(Item item)
    {
        {
            std::lock_guard lock(mutex);
            // Refused while stopping, when the queue already holds limit items, or during a pause.
            // With the default limit of 30, a 31st waiting item is refused.
            if (stopping || queue.size() >= limit || std::chrono::steady_clock::now() < pausedUntil)
                return false;
            queue.push_back(std::move(item));
        }
        // The call is queued, so add returns at once. sendNext returns early if a send is already
        // busy, and the reply handler picks up the next item.
        QMetaObject::invokeMethod(worker, [this] { sendNext(); }, Qt::QueuedConnection);
        return true;
    }

    std::size_t waiting()
    {
        std::lock_guard lock(mutex);
        // The item in flight counts, so the total reaches zero only after its reply has been
        // handled.
        return queue.size() + (busy ? 1 : 0);
    }

    void waitIdle(std::chrono::milliseconds limitTime)
    {
        std::unique_lock lock(mutex);
        // Returns as soon as the queue is empty and nothing is in flight, or once limitTime has
        // passed.
        idle.wait_for(lock, limitTime, [this] { return queue.empty() && !busy; });
    }

    void sendNext()
    {
        Item item;
        {
            std::lock_guard lock(mutex);
            if (busy || stopping || queue.empty())
                return;
            item = std::move(queue.front());
            queue.pop_front();
            busy = true;
        }
        // Made on the first send, on the worker's thread, with the worker as its parent.
        if (!manager)
            manager = new QNetworkAccessManager(worker);
        QNetworkRequest request(QUrl(QString::fromStdString(dsn.envelopeUrl())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
        request.setRawHeader("X-Sentry-Auth", QByteArray::fromStdString(authHeader(dsn)));
        request.setTransferTimeout(static_cast<int>(timeout.count()));
        // Redirects are not followed. A 3xx reply counts as a refusal below and removes the crash
        // file.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = manager->post(request, QByteArray::fromStdString(item.body));
        QObject::connect(reply, &QNetworkReply::finished, worker, [this, reply, file = item.file] {
            reply->deleteLater();
            // A reply with no HTTP status, such as a network failure or a timeout, reads as 0. It
            // gives a warning, and the crash file stays.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status == 429) {
                // The service asks for a pause: nothing is sent or queued until it is over.
                const auto pause = rateLimitPause(reply->rawHeader("Retry-After"));
                std::lock_guard lock(mutex);
                pausedUntil = std::chrono::steady_clock::now() + pause;
                // Waiting items are dropped as well; a crash file any of them carried stays on
                // disk for the next start.
                queue.clear();
            }
            if (status < 200 || status >= 300) {
                warn("Crash report not sent (" + replyFailureText(status, reply->error())
                     + (file.empty() ? std::string(")") : std::string("); the crash file waits for the next start)")));
            }
            // Taken, or refused for good: the crash file has served its purpose. A network
            // failure keeps it for the next start.
            if (!file.empty() && status >= 200 && status < 500 && status != 429)
                QFile::remove(QString::fromStdString(file));
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            // Wakes waitIdle once busy is false. sendNext then takes the next item, or returns
            // when the queue is empty or stopping is set.
            idle.notify_all();
            sendNext();
        });
    }
};

std::chrono::seconds rateLimitPause(const QByteArray& retryAfter)
{
    // A wait longer than an hour is held to an hour. When retryAfterWait gives no wait, or a wait
    // of zero, the pause is 60 s.
    const auto asked = retryAfterWait(retryAfter, std::chrono::seconds(std::chrono::hours(1)));
    return asked && asked->count() > 0 ? *asked : std::chrono::seconds(60);
}

CrashReporter::CrashReporter(CrashReporterOptions options) : m_options(std::move(options))
{
    // The defaults are filled in before the DSN check, so scope() has a release, an environment
    // and a host name even when the reporter is disabled.
    if (m_options.serverName.empty())
        m_options.serverName = QSysInfo::machineHostName().toStdString();
    if (m_options.pendingDirectory.empty())
        m_options.pendingDirectory = AppPaths::applicationSupport() + "/CrashReports";
    m_scope.release = m_options.release;
    m_scope.environment = m_options.environment;
    m_scope.serverName = m_options.serverName;

    // An empty DSN disables the reporter without a warning. A malformed one warns and also leaves
    // m_sender null.
    if (m_options.dsn.empty())
        return;
    std::string problem;
    m_dsn = SentryDsn::parse(m_options.dsn, &problem);
    if (!m_dsn) {
        warn("Crash reporter disabled: the DSN is malformed (" + problem + ")");
        return;
    }
    m_sender = std::make_unique<Sender>(*m_dsn, m_options.sendTimeout, m_options.queueLimit);
}

CrashReporter::~CrashReporter()
{
    // Gives queued events up to stopGrace to go out; the Sender destructor then drops whatever is
    // left.
    if (m_sender)
        m_sender->waitIdle(m_options.stopGrace);
}

bool CrashReporter::enabled() const
{
    return m_sender != nullptr;
}

bool CrashReporter::captureException(std::exception_ptr error, const std::string& mechanism, bool handled,
                                     const std::string& level)
{
    if (!m_sender)
        return false;
    try {
        CrashException exception = describeError(error);
        exception.mechanism = mechanism;
        exception.handled = handled;
        // Where it was raised if we know; else where it is reported.
        if (exception.frames.empty())
            exception.frames = currentFrames(1);
        const Json event = makeEvent(newEventId(), nowUnixMillis(), level, scope(), exception, loadedImages());
        // The empty file name means a captured error has no crash file to remove.
        return enqueue(makeEnvelope(*m_dsn, event, nowUnixMillis()), {});
    } catch (...) {
        // Reporting must never add an error of its own.
        return false;
    }
}

void CrashReporter::sendPendingCrashes()
{
    if (!m_sender)
        return;
    for (auto& crash : readPendingCrashes(m_options.pendingDirectory))
        enqueue(makeEnvelope(*m_dsn, crash.event, nowUnixMillis()), crash.path);
}

QCoro::Task<void> CrashReporter::setUser(CrashReportUser user)
{
    // The lambda runs inside changeScope before co_return, so the referenced user is still alive
    // when the lambda moves from it.
    changeScope([&user](CrashEventScope& scope) { scope.user = std::move(user); });
    co_return;
}

void CrashReporter::setEnvironment(std::string environment)
{
    changeScope([&environment](CrashEventScope& scope) { scope.environment = std::move(environment); });
}

void CrashReporter::changeScope(const std::function<void(CrashEventScope&)>& change)
{
    CrashEventScope now;
    {
        std::lock_guard lock(m_mutex);
        change(m_scope);
        // The copy taken under the lock is passed on outside it, so updateCrashFileScope never
        // runs while m_mutex is held.
        now = m_scope;
    }
    // The crash file written at a fatal signal carries the same scope.
    if (m_sender)
        updateCrashFileScope(now);
}

CrashEventScope CrashReporter::scope() const
{
    std::lock_guard lock(m_mutex);
    return m_scope;
}

std::size_t CrashReporter::pending() const
{
    return m_sender ? m_sender->waiting() : 0;
}

bool CrashReporter::enqueue(std::string body, std::string file)
{
    return m_sender->add(Sender::Item{std::move(body), std::move(file)});
}

// ---- process-wide installation ----

namespace {

// The signals whose handlers write a crash file; previousActions keeps their earlier actions at
// the same indices.
constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::mutex runningMutex;
std::weak_ptr<CrashReporter> running;
std::terminate_handler previousTerminate = nullptr;
struct sigaction previousActions[kFatalSignals.size()];
bool signalsInstalled = false;
// Fatal handlers run on this stack through SA_ONSTACK, so a segmentation fault caused by an
// exhausted thread stack still reaches the handler.
alignas(16) char alternateStack[64 * 1024];

void onFatalSignal(int signal, siginfo_t*, void*)
{
    // Writes nothing when the file is disarmed or already written. Either way the signal is raised
    // again; it stays blocked while this handler runs, so it is delivered with the default action
    // once the handler returns.
    writeSignalCrashFile(signal);
    // Let the default action end the process as it would have without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

[[noreturn]] void onTerminate()
{
    CrashException exception;
    // describeError names the exception in flight; without one, the fixed texts below are used.
    if (auto error = std::current_exception()) {
        exception = describeError(error);
    } else {
        exception.type = "std::terminate";
        exception.value = "terminate called without an active exception";
    }
    exception.mechanism = "terminate";
    exception.handled = false;
    if (exception.frames.empty())
        exception.frames = currentFrames(1);
    writeTerminateCrashFile(exception);
    if (previousTerminate)
        previousTerminate();
    // If the previous handler returns, or there is none, abort raises SIGABRT. The signal handler
    // then finds written set and writes no second file.
    std::abort();
}

void installProcessHandlers(const std::weak_ptr<CrashReporter>& reporter)
{
    // An error that escapes once the reporter runs is a fatal, unhandled event; only one the
    // reporter could not take is logged instead.
    setUncaughtErrorHandler([reporter](std::exception_ptr error) {
        const auto r = reporter.lock();
        if (!r || !r->captureException(error, "background", false, "fatal"))
            LogService::e("Uncaught error", errorText(error));
    });
    // The earlier handler is kept so onTerminate can chain to it and uninstallProcessHandlers can
    // restore it.
    previousTerminate = std::set_terminate(onTerminate);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Each earlier action is saved at its signal's index for uninstallProcessHandlers.
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
        ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
    signalsInstalled = true;
}

void uninstallProcessHandlers()
{
    // Undoes installProcessHandlers and then disarms the crash file, so neither a signal nor
    // std::terminate writes one afterwards.
    setUncaughtErrorHandler({});
    std::set_terminate(previousTerminate);
    previousTerminate = nullptr;
    if (signalsInstalled) {
        for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
            ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
        signalsInstalled = false;
    }
    disarmCrashFile();
}

class NoCrashReporterUser : public CrashReporterUser {
public:
    QCoro::Task<void> setUser(CrashReportUser) override { co_return; }
};

} // namespace

std::shared_ptr<CrashReporter> startCrashReporter(CrashReporterOptions options)
{
    // Made with new so the shared_ptr below can take a deleter that uninstalls the handlers before
    // deleting the reporter.
    auto* made = new CrashReporter(std::move(options));
    const bool enabled = made->enabled();
    // The deleter runs after the last owner is gone, when running.lock() no longer yields this
    // reporter. It uninstalls only if no other reporter has taken its place in running. A disabled
    // reporter never installed anything, so its deleter uninstalls nothing.
    std::shared_ptr<CrashReporter> reporter(made, [enabled](CrashReporter* r) {
        {
            std::lock_guard lock(runningMutex);
            if (enabled && running.lock() == nullptr)
                uninstallProcessHandlers();
        }
        delete r;
    });
    if (!enabled)
        return reporter;

    std::lock_guard lock(runningMutex);
    // A previous reporter that is still alive loses the handlers first. Its deleter later finds
    // the new reporter in running and leaves the handlers in place.
    if (running.lock())
        uninstallProcessHandlers();
    running = reporter;
    installProcessHandlers(reporter);
    // This process's file is only prepared here, not written, so readPendingCrashes sees only
    // files from earlier runs.
    armCrashFile(reporter->pendingDirectory(), reporter->scope());
    reporter->sendPendingCrashes();
    return reporter;
}

void setCrashReportEnvironment(const std::string& environment)
{
    std::shared_ptr<CrashReporter> reporter;
    {
        std::lock_guard lock(runningMutex);
        // The pointer is copied under the lock and used outside it, so setEnvironment never runs
        // while runningMutex is held.
        reporter = running.lock();
    }
    if (reporter)
        reporter->setEnvironment(environment);
}

std::shared_ptr<CrashReporterUser> crashReporterUser()
{
    std::lock_guard lock(runningMutex);
    if (auto reporter = running.lock())
        return reporter;
    // One shared do-nothing user, made on the first call, serves whenever no reporter runs.
    static const auto nobody = std::make_shared<NoCrashReporterUser>();
    return nobody;
}

} // namespace tandrel
