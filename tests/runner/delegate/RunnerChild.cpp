// The program as it ships (delegate, application entry), with a user who closes the main window
// as soon as it shows (or, with --stay, leaves it open). Reports what it saw on standard output,
// one "KEY value" line each.
#include "AppDelegate.h"
#include "StopRequests.h"
#include "entry/TandrelEntry.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <string>

namespace {

tandrel::runner::AppDelegate* delegate = nullptr;
bool stay = false;

void closeTheWindowOnceShown()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        const auto& main = delegate->mainWindow();
        if (!main || !main->window() || !main->window()->isExposed())
            return;
        timer->stop();
        const QRect now = main->window()->geometry();
        std::printf("WINDOW %d %d %d %d\n", now.x(), now.y(), now.width(), now.height());
        // What the main window's declaration gives; the window modes may resize it afterwards.
        std::printf("KEPT %s\n", main->declaredGeometry().size() == QSize(960, 600) ? "yes" : "no");
        std::printf("PLUGINS %zu\n", delegate->plugins().registrations().size());
        if (delegate->dawSimulator().port())
            std::printf("SIMULATOR %s\n", delegate->dawSimulator().address().c_str());
        std::fflush(stdout);
        if (!stay)
            main->window()->close();
    });
    timer->start(20);
}

class NoDevices : public tandrel::AudioDeviceEnumerator {
public:
    std::vector<tandrel::MediaDeviceInfo> enumerateDevices() override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    tandrel::runner::stopRequests::take(); // as the program does
    auto options = tandrel::runner::RunnerOptions::fromCommandLine(argc, argv, [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    options.dawSimulatorProgram = TANDREL_DAWSIM_PROGRAM;
    tandrel::runner::AppDelegate app(options, std::make_shared<NoDevices>());
    delegate = &app;
    for (int i = 1; i < argc; ++i)
        stay = stay || std::string(argv[i]) == "--stay";
    qAddPreRoutine(closeTheWindowOnceShown); // only arms a timer: runs with the delegate's launch
    return app.run(argc, argv, tandrel_main);
}
