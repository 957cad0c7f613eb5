#include "TandrelEntry.h"

#include "core/analytics/AnalyticsService.h"
#include "core/async/Detached.h"
#include "core/async/UncaughtErrors.h"
#include "core/crash/CrashReporter.h"
#include "core/di/Dependencies.h"
#include "core/telemetry/TraceShutdown.h"
#include "entry/AppDependenciesManagementDelegate.h"
#include "entry/EntryErrors.h"
#include "entry/MainWindow.h"
#include "presentation/i18n/Translations.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <memory>


namespace tandrel::entry {

namespace {

constexpr std::chrono::milliseconds kAnalyticsExitBound{2000};
constexpr std::chrono::milliseconds kTracesExitBound{3000};

// After the loop ends and before anything is torn down: the analytics gathered in the last
// moments and the last turn's spans still travel on the loop, a short while for each.
void sendWhatIsGathered()
{
    auto* container = AppDependenciesManagementDelegate::_instance()->container();
    if (container && container->isMade<AnalyticsService>())
        container->get<AnalyticsService>()->flushAtExit(kAnalyticsExitBound);
    flushAndShutDownGlobalTraces(kTracesExitBound);
}

// The views go before the services they use. The holders they release are deleted later, and no
// loop runs any more: their deletions are sent here, or they would keep their services alive past
// the container (and never end them).
void tearDown(std::unique_ptr<QQmlApplicationEngine> engine)
{
    engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Objects of the container go while the application object still exists.
    if (auto* container = AppDependenciesManagementDelegate::_instance()->container())
        container->reset();
}

} // namespace

// The start-up after the application object exists (the crash reporter already runs): locale,
// Qt's error hook, then the root view, whose provider builds the container.
QCoro::Task<void> main(QPointer<QQmlApplicationEngine> engine, std::shared_ptr<bool> loaded)
{
    co_await LocaleSettings::instance().useDeviceLocale();
    handleErrors();
    if (!engine)
        co_return;
    // The root view finds the container through the provider the main window puts above it.
    auto delegate = AppDependenciesManagementDelegate::_instance();
    auto* handle = new DependenciesDelegateHandle(delegate, engine.data());
    *loaded = loadMainWindow(*engine, handle);
    if (!*loaded)
        QCoreApplication::exit(1);
}

} // namespace tandrel::entry

int tandrel_main(int argc, char** argv)
{
    try {
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Tandrel"));
        QGuiApplication::setApplicationVersion(QStringLiteral(TANDREL_APP_VERSION));
        // Before anything else runs, so a crash during start-up is reported; it goes after the
        // engine, while the application object still exists.
        const auto crashReporter = tandrel::startCrashReporter();

        auto engine = std::make_unique<QQmlApplicationEngine>();
        auto loaded = std::make_shared<bool>(false);
        // The guarded zone: whatever escapes start-up goes to the uncaught-error handler.
        tandrel::runDetached(tandrel::entry::main(QPointer<QQmlApplicationEngine>(engine.get()), loaded));
        const int code = app.exec();
        tandrel::entry::sendWhatIsGathered();
        tandrel::entry::tearDown(std::move(engine));
        return code;
    } catch (...) {
        tandrel::reportUncaughtError(std::current_exception());
        return 1;
    }
}
