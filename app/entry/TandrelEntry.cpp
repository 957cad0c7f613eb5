#include "TandrelEntry.h"

#include "core/async/Detached.h"
#include "core/async/UncaughtErrors.h"
#include "core/di/Dependencies.h"
#include "entry/AppDependenciesManagementDelegate.h"
#include "entry/EntryErrors.h"
#include "entry/MainWindow.h"
#include "presentation/i18n/Translations.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <functional>

namespace tandrel::entry {

namespace {
// The crash reporter's start: it will take the app runner and run it inside its own guard.
QCoro::Task<void> startCrashReporter(std::function<void()> appRunner)
{
    appRunner();
    co_return;
}
} // namespace

// The start-up after the application object exists: locale, Qt's error hook, the crash
// reporter, then the root view, whose provider builds the container.
QCoro::Task<void> main(QPointer<QQmlApplicationEngine> engine, std::shared_ptr<bool> loaded)
{
    co_await LocaleSettings::instance().useDeviceLocale();
    handleErrors();
    std::function<void()> appRunner = [engine, loaded] {
        if (!engine)
            return;
        auto* handle = new DependenciesDelegateHandle(AppDependenciesManagementDelegate::_instance(), engine.data());
        *loaded = loadMainWindow(*engine, handle);
        if (!*loaded)
            QCoreApplication::exit(1);
    };
    auto starting = startCrashReporter(std::move(appRunner));
    co_await std::move(starting);
}

} // namespace tandrel::entry

int tandrel_main(int argc, char** argv)
{
    try {
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Tandrel"));
        QGuiApplication::setApplicationVersion(QStringLiteral(TANDREL_APP_VERSION));

        QQmlApplicationEngine engine;
        auto loaded = std::make_shared<bool>(false);
        // The guarded zone: whatever escapes start-up goes to the uncaught-error handler.
        tandrel::runDetached(tandrel::entry::main(QPointer<QQmlApplicationEngine>(&engine), loaded));
        const int code = app.exec();
        // Objects of the container go while the application object still exists.
        if (auto* container = tandrel::AppDependenciesManagementDelegate::_instance()->container())
            container->reset();
        return code;
    } catch (...) {
        tandrel::reportUncaughtError(std::current_exception());
        return 1;
    }
}
