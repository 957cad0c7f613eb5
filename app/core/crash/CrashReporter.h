#pragma once

#include "core/account/CrashReporterUser.h"
#include "core/crash/CrashEvent.h"
#include "core/crash/SentryDsn.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tandrel {

struct CrashReporterOptions {
    // Empty: nothing is sent and nothing is queued.
    std::string dsn;
    std::string release;
    std::string environment = "production";
    std::string serverName; // empty: the machine's host name
    // Where fatal crashes wait for the next start; empty: the application-support folder's
    // "CrashReports".
    std::string pendingDirectory;
    std::size_t queueLimit = 30;
    std::chrono::milliseconds sendTimeout{std::chrono::seconds(10)};
    // How long the reporter waits for unsent events when it stops.
    std::chrono::milliseconds stopGrace{std::chrono::seconds(2)};

    // The DSN given at build time (SENTRY_DSN), the program's version as release.
    static CrashReporterOptions fromBuild();
};

// How long a 429 stops the sending: the service's Retry-After up to an hour (a rate limit that
// outlives that is met again by the next event), a minute when it names no wait.
std::chrono::seconds rateLimitPause(const QByteArray& retryAfter);

// Our client of the crash-report service: events go out as envelopes, one at a time, from a
// thread of its own, so capturing never waits on the network.
class CrashReporter : public CrashReporterUser {
public:
    explicit CrashReporter(CrashReporterOptions options);
    ~CrashReporter() override;

    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // False when the DSN is empty or malformed.
    bool enabled() const;

    // Queues an error event for `error` with the process's images; the frames are those of the
    // caller. Returns at once; false when nothing was
    // queued (disabled, queue full, or sending paused by the service).
    bool captureException(std::exception_ptr error, const std::string& mechanism = "generic",
                          bool handled = true, const std::string& level = "error");

    // Queues the fatal crashes a previous run left in the pending folder; each file goes once the
    // service took it (or refused it for good).
    void sendPendingCrashes();

    QCoro::Task<void> setUser(CrashReportUser user) override;
    // The configuration's environment name, once it is loaded (the reporter starts before it).
    void setEnvironment(std::string environment);
    CrashEventScope scope() const;
    const std::string& pendingDirectory() const { return m_options.pendingDirectory; }

    // Events waiting or on their way; for tests and the shutdown wait.
    std::size_t pending() const;

private:
    struct Sender;
    bool enqueue(std::string body, std::string file);
    void changeScope(const std::function<void(CrashEventScope&)>& change);

    CrashReporterOptions m_options;
    std::optional<SentryDsn> m_dsn;
    mutable std::mutex m_mutex;
    CrashEventScope m_scope;
    std::unique_ptr<Sender> m_sender;
};

// The process-wide crash reporter: builds it, installs the uncaught-error handler (logs
// "Uncaught error" and sends the error non-fatal), the std::terminate handler and the fatal
// signal handlers (both write the crash file sent at the next start), and queues the crashes a
// previous run left. Keep the returned pointer while the Qt application object lives (declare it
// after that object): dropping it uninstalls the handlers and stops the sending thread.
std::shared_ptr<CrashReporter> startCrashReporter(CrashReporterOptions options = CrashReporterOptions::fromBuild());

// The running reporter as the sign-in's scope; one that does nothing when none runs.
std::shared_ptr<CrashReporterUser> crashReporterUser();

// Gives the running reporter, if any, the configuration's environment name.
void setCrashReportEnvironment(const std::string& environment);

} // namespace tandrel
