// From the start of the account service to the signed-in status that takes the program to the talk
// screen, with a sign-in kept from the last run and the service answering, refusing connections or
// never answering.
#include "authemulator/AccountRelay.h"
#include "core/account/AccountService.h"
#include "core/account/AuthRepositoryImpl.h"
#include "core/account/KeptSignIn.h"
#include "core/analytics/AnalyticsService.h"
#include "core/database/YoxDatabase.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tandrel;

namespace {

// Accepts the crash-report user and does nothing with it. It exists only to satisfy
// AuthRepositoryImpl's constructor.
class NoCrashReports : public CrashReporterUser {
public:
    QCoro::Task<void> setUser(CrashReportUser) override { co_return; }
};

// Returns an empty string at once. Like the class above, it only fills a constructor argument.
class NoGoogle : public GoogleSignIn {
public:
    QCoro::Task<std::string> signIn() override { co_return std::string(); }
};

// The Secure Token service's answer to every refresh.
struct AnsweringService {
    QHttpServer server;
    quint16 port = 0;
    AnsweringService()
    {
        // Every refresh request on this path gets the same fixed tokens and user id.
        server.route("/securetoken.googleapis.com/v1/token", [] {
            return QHttpServerResponse("application/json",
                                       R"({"id_token":"id-1","refresh_token":"refresh-1","expires_in":"3600",)"
                                       R"("user_id":"uid-1"})");
        });
        // Port 0 asks the OS for a free port. The port actually bound is kept for the relay.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
};

void BM_StartToSignedInWithAKeptSignIn(benchmark::State& state)
{
    AnsweringService service;
    auto relay = std::make_unique<authemulator::AccountRelay>(service.port);
    const char* modes[] = {"answering", "refusing", "hanging"};
    const auto mode = state.range(0);
    // The benchmark argument picks the relay's behaviour: 0 passes requests on, 1 refuses
    // connections, and 2 never answers. The same index sets the label.
    mode == 0 ? relay->pass() : mode == 1 ? relay->refuse() : relay->hang();
    state.SetLabel(modes[mode]);

    QTemporaryDir dir;
    YoxDatabase database(DatabaseConnection::file(dir.filePath("yox_database.sqlite").toStdString()));
    AnalyticsService analytics{{}};
    NoCrashReports crashReports;
    NoGoogle google;
    // Services from every iteration are kept alive here. They are destroyed only at the end, after
    // the relay is gone.
    std::vector<std::unique_ptr<AccountService>> accounts;
    std::vector<std::unique_ptr<AuthRepositoryImpl>> repositories;
    for (auto _ : state) {
        auto store = std::make_shared<MemoryRefreshTokenStore>();
        // Each iteration gets a fresh in-memory store holding a kept sign-in with refresh-0. The
        // clock starts only after this write, so writing the store is not timed.
        QCoro::waitFor(store->write(keptSignInText({"refresh-0", AccountUser{"uid-1", "ada@example.com", "Ada"}})));
        QElapsedTimer clock;
        clock.start();
        auto* account = accounts
                            .emplace_back(std::make_unique<AccountService>(
                                AccountSettings::emulator(relay->hostAndPort(), "bench-key"), store))
                            .get();
        auto* auth = repositories
                         .emplace_back(std::make_unique<AuthRepositoryImpl>(FirebaseAuthErrorCodeMapper{}, analytics,
                                                                            database, *account, google, crashReports))
                         .get();
        bool signedIn = false;
        // The listener only sets the flag when the status is authorised.
        Subscription listening = auth->statusStream().listen([&](const AuthStatus& s) { signedIn = isAuthorized(s); });
        QCoro::waitFor(account->start());
        // Pumps events until sign-in or 60 s. If no authorised status comes in time, the iteration
        // records about 60 s.
        while (!signedIn && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The time is given in seconds. For example, 250,000,000 ns becomes 0.25 s and is shown as
        // 250 ms.
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        // The subscription is cancelled because its lambda holds `signedIn` by reference, and that
        // local is gone after this iteration.
        listening.cancel();
    }
    // The held renewals fail once the relay goes; then the services can go.
    relay.reset();
    QElapsedTimer settle;
    settle.start();
    // 300 ms of event processing lets the renewal failures be handled. Repositories are then
    // cleared before accounts, since each repository was built with a reference to its account.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    repositories.clear();
    accounts.clear();
}
// Manual time with 5 iterations for each relay mode.
BENCHMARK(BM_StartToSignedInWithAKeptSignIn)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
