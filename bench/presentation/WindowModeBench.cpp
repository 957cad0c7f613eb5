// From the user turning to another application to the mini window shown, on Xvfb with openbox:
// Qt's own wait for a focus-in, the 100 ms click wait, then the switch (resize, fixed size, pin,
// top-right placement) and the first frame at the new size. Target: under 250 ms.

#include "presentation/window/WindowFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"

#include "support/TestSupport.h"
#include "support/desktop/VirtualDesktop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QTest>

#include <cstring>
#include <iostream>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Set only by main when a virtual desktop starts, and points into the display that main keeps
// alive while the benchmarks run; when it stays null the benchmark skips at once.
VirtualDesktop* desktop = nullptr;

// The window opens at 960 by 600, so it starts wider than the 300-pixel width the loop treats as
// desktop mode. The cubit comes into being only if creating this component reaches the creator
// installed with BlocScope::setCreator.
const char* kWindow = R"(
import QtQuick
import Tandrel.Presentation
Window {
    width: 960; height: 600; visible: true
    BlocScope {
        bindsFactory: true
        anchors.fill: parent
        DesktopWindowManagerHandler {
            anchors.fill: parent
            Rectangle { anchors.fill: parent; color: Theme.surface }
        }
    }
}
)";

// The child process's window, filled with one colour so it has content to show. xdotool finds it
// by the title that runOtherApplication gives it.
class OtherApplicationWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::darkBlue); }
};

void BM_BlurToMiniWindowShown(benchmark::State& state)
{
    if (!desktop) {
        state.SkipWithError("no Xvfb with openbox");
        return;
    }
    auto agents = std::make_shared<FakeAgentIntegration>();
    auto auth = std::make_shared<FakeAuthRepository>();
    auth->status.add(AuthStatusAuthorized{});
    auto routes = std::make_shared<DesktopRouteObserver>();
    auto clicks = std::make_shared<PreventFromResizeClickController>();
    QPointer<DesktopWindowManagerCubit> cubit;
    int miniEffects = 0;
    // The lambda answers every other type with null. It captures cubit and miniEffects by
    // reference, so it must be cleared before they leave scope. The QPointer becomes null if the
    // cubit is destroyed.
    BlocScope::setCreator([&](const QString& type) -> BlocBase* {
        if (type != "DesktopWindowManagerCubit")
            return nullptr;
        cubit = new DesktopWindowManagerCubit(std::make_shared<DesktopWindowManagerRepository>(), clicks, agents,
                                              auth, routes);
        // Counts goToMiniScreen emissions. Each iteration compares the count against its value
        // from before the focus change.
        QObject::connect(cubit, &DesktopWindowManagerCubit::goToMiniScreen, [&] { ++miniEffects; });
        return cubit;
    });
    QQmlEngine engine;
    addPresentationModule(engine);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/WindowModeBench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    // Skips unless the window is exposed, the cubit was created and the cubit reports itself
    // authorized.
    if (!window || !QTest::qWaitForWindowExposed(window.get()) || !cubit ||
        !waitUntil([&] { return cubit->isAuthorized(); })) {
        state.SkipWithError("the window did not come up");
        return;
    }
    const QString windowId = QString::number(window->winId());
    QProcess other;
    // Starts this same binary with --other-application, which main hands to runOtherApplication.
    other.start(QCoreApplication::applicationFilePath(), {"--other-application"});
    QString otherId;
    if (!other.waitForStarted(5000) || !waitUntil([&] {
            // xdotool prints one window id per line, and the first one is taken. An empty result
            // means the window is not mapped yet, so waitUntil polls again. The anchored pattern
            // matches only the exact title.
            otherId = desktop->xdotool({"search", "--name", "^Other application$"}).split('\n').first();
            return !otherId.isEmpty();
        })) {
        state.SkipWithError("the other application did not come up");
        return;
    }
    bool swapped = false;
    // Reset before each update, so only a frame swapped after the switch ends the timed part.
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });

    for (auto _ : state) {
        // Back to desktop mode with the focus on our window (not timed).
        desktop->xdotool({"windowactivate", "--sync", windowId});
        // Width above 300 tells desktop mode apart from the 200 by 200 mini size.
        if (!waitUntil([&] { return !cubit->isMiniMode() && window->size().width() > 300; })) {
            state.SkipWithError("the window did not come back to desktop mode");
            break;
        }
        // qWait keeps handling events during the pause. Effects from the reactivation therefore
        // land before effectsBefore is read.
        QTest::qWait(400);
        const int effectsBefore = miniEffects;

        // The focus moves once xdotool has asked for it, so the time starts when it returns.
        desktop->xdotool({"windowactivate", otherId});
        QElapsedTimer timer;
        timer.start();
        // Needs both a new goToMiniScreen emission and the exact 200 by 200 size.
        if (!waitUntil([&] { return miniEffects > effectsBefore && window->size() == QSize(200, 200); })) {
            state.SkipWithError("the window did not switch to mini mode");
            break;
        }
        swapped = false;
        window->update();
        // The result is ignored, so a missing frame still records the time, including the full
        // 1000 ms wait.
        waitUntil([&] { return swapped; }, std::chrono::milliseconds(1000));
        // UseManualTime makes this value in seconds the iteration's time.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    other.kill();
    other.waitForFinished(3000);
    window.reset();
    // Removes the creator whose lambda refers to this function's locals.
    BlocScope::setCreator({});
}
BENCHMARK(BM_BlurToMiniWindowShown)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int runOtherApplication(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    OtherApplicationWindow window;
    window.setTitle(QStringLiteral("Other application"));
    window.resize(400, 300);
    window.setPosition(200, 700);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything else, so the child never starts a virtual desktop or runs the
    // benchmarks.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--other-application") == 0)
            return runOtherApplication(argc, argv);
    std::string whyNot;
    auto display = VirtualDesktop::start({}, &whyNot);
    if (display) {
        display->useForThisProcess();
        desktop = display.get();
    } else {
        std::cerr << "Window benchmark skipped: " << whyNot << "\n";
        // Lets QGuiApplication start without a display. The benchmark then skips because desktop
        // is null.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        // Created after the platform variable is set, since the platform is chosen when the
        // application is constructed.
        QGuiApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return result;
}
