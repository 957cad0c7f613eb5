#include "AppDelegate.h"

#include "SceneGraphChoice.h"
#include "StopRequests.h"

#include "core/paths/AppPaths.h"
#include "core/platform/MethodChannel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

namespace tandrel::runner {

Q_LOGGING_CATEGORY(runnerLog, "tandrel.runner", QtInfoMsg)

namespace {

constexpr auto kSimulatorStartLimit = std::chrono::seconds(10);

// The application object is made inside the entry; Qt calls this from its constructor.
AppDelegate* launching = nullptr;

void launchFromApplicationConstructor()
{
    if (launching)
        launching->applicationDidFinishLaunching();
}

} // namespace

AppDelegate::AppDelegate(RunnerOptions options, std::shared_ptr<AudioDeviceEnumerator> devices)
    : m_options(std::move(options)),
      m_permissions(std::make_shared<PermissionChannel>(std::move(devices), [] { return AppPaths::documents(); }))
{
}

AppDelegate::~AppDelegate()
{
    MethodChannel::setHandler(channelName, {});
    stopRequests::release();
    if (launching == this)
        launching = nullptr;
}

int AppDelegate::run(int argc, char** argv, Entry entry)
{
    launching = this;
    qAddPreRoutine(launchFromApplicationConstructor);
    const int code = entry(argc, argv);
    applicationWillTerminate();
    return code;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    // The handler holds the channel's checks weakly: once the delegate is gone nothing answers.
    std::weak_ptr<PermissionChannel> permissions = m_permissions;
    MethodChannel::setHandler(channelName, [permissions](std::string method, Json arguments) -> QCoro::Task<Json> {
        auto channel = permissions.lock();
        if (!channel)
            throw MissingPluginError("No implementation found for method " + method + " on channel app_permission_channel");
        Json reply = co_await channel->handleMethodCall(std::move(method), std::move(arguments));
        co_return reply;
    });

    // Before the engine makes its window.
    if (chooseSceneGraph())
        qCInfo(runnerLog) << "No OpenGL driver on this display: the scene graph renders in software";

    // Asked to stop while starting: the loop ends as soon as it runs, with nothing to stop.
    if (m_options.startDawSimulator && !stopRequests::received()) {
        const std::string program = m_options.dawSimulatorProgram.empty()
                                        ? (QCoreApplication::applicationDirPath() + QStringLiteral("/dawsim")).toStdString()
                                        : m_options.dawSimulatorProgram;
        // Started beside the application, not waited for: its address is known at once, and the
        // DAW connection retries until the simulator answers.
        const auto reportMissing = [](const std::string& problem) {
            qCWarning(runnerLog).noquote() << "Running without the DAW simulator:" << QString::fromStdString(problem);
        };
        std::string problem;
        const bool launched = m_simulator.launch(
            program, kSimulatorStartLimit,
            [this, reportMissing](bool up, const std::string& why) {
                if (up)
                    qCInfo(runnerLog).noquote() << "DAW simulator on" << QString::fromStdString(m_simulator.address());
                else
                    reportMissing(why);
            },
            &problem);
        if (!launched)
            reportMissing(problem);
    }

    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
        // A stop request (Ctrl-C, a service manager's SIGTERM) ends the event loop like closing
        // the window, so the simulator is stopped too.
        stopRequests::quitOnRequest(this);
    }
}

void AppDelegate::applicationWillTerminate()
{
    m_simulator.stop();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The first top-level window to show is the one the application's engine loaded.
    if (event->type() == QEvent::Show && !m_mainWindow) {
        if (auto* window = qobject_cast<QWindow*>(watched); window && !window->transientParent()) {
            m_mainWindow.emplace(window);
            m_mainWindow->awakeFromNib(m_plugins);
            if (auto* app = QCoreApplication::instance())
                app->removeEventFilter(this);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tandrel::runner
