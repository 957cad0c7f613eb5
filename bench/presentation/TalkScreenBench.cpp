// One frame of the talk screen at 1920 x 1200 on the software renderer while a sub-agent runs
// and both ring groups pulse: the animation clock moves one 16 ms frame (bindings and layout
// follow), then the window renders what changed, as its render loop does. The time counted is
// that work, not the wait for the next frame tick. Target: under 8 ms per frame. A second case
// times a full-window grab (every pixel repainted and copied out), the worst case.

#include "presentation/talk/TalkFakes.h"
#include "support/presentation/ProvidedScreenWindow.h"
#include "support/presentation/StandInDependencies.h"
#include "support/presentation/SteppedAnimations.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"
#include "core/di/DependenciesProviderWidget.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

using namespace tandrel;
using namespace tandrel::test;

const QByteArray kTalk = providedScreenWindowQml(
    R"(YoxAgentWrapperWidget { anchors.fill: parent; TalkScreen { objectName: "talk"; anchors.fill: parent } })", "width: 1920; height: 1200");

bool allPulsing(QQuickItem* group)
{
    // A group passes only when exactly five of its children have pulsing set. One idle ring, or a
    // sixth pulsing child, fails the check.
    int pulsing = 0;
    for (auto* child : group->childItems())
        pulsing += child->property("pulsing").toBool() ? 1 : 0;
    return pulsing == 5;
}

void BM_TalkScreenFrameWhileProcessing(benchmark::State& state)
{
    // Drives the animation clock by hand. step(200) and tick(16) below move it by those amounts,
    // so frames do not depend on wall time.
    SteppedAnimations animations;
    RouterConfigurator configurator{{}};
    RouterConfigurator::setCurrent(&configurator);
    AgentFakes fakes;
    auto levels = std::make_shared<FakeAudioLevelRepository>();
    // Only YoxAgentCubit is built, from the fakes, and every other type gets null. The lambda
    // captures fakes by reference and is cleared at the end, after the window is gone.
    BlocScope::setCreator([&](const QString& type) -> BlocBase* { return type == "YoxAgentCubit" ? fakes.makeCubit() : nullptr; });
    // The rings find the levels in the container above them.
    registerDependenciesTypes();
    auto services = std::make_shared<StandInDependencies>();
    services->provide<AudioLevelRepository>(levels);
    fakes.auth->signIn();
    {
        // The engine and window live in this block, so they are destroyed before the creator and
        // router are cleared below.
        QQmlEngine engine;
        addPresentationModule(engine);
        QQmlComponent component(&engine);
        component.setData(kTalk, QUrl::fromLocalFile(QDir::temp().filePath("TalkScreenBench.qml")));
        // Returns once the component is no longer loading, so create is not called on a component
        // that is still loading.
        waitUntil([&] { return !component.isLoading(); });
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        // The screen gets its services only through the object named provider. If it is missing,
        // the check below skips the run.
        auto* provider = window ? window->findChild<DependenciesProviderWidget*>("provider") : nullptr;
        if (provider)
            provider->setDelegate(services);
        // The fake session opening shows that the screen's cubit has started.
        if (!window || !provider || !waitUntil([&] { return fakes.openAi->sessionOpen; })) {
            state.SkipWithError("the talk screen did not start");
            return;
        }
        // A running sub-agent plus levels of 0.6 on both sides, then 200 ms of animation, should
        // set the morph turning and all ten rings pulsing before the check below.
        fakes.orchestrator->onOrchestratorAgentStateChanged(agents::OrchestratorAgentState::runningSubAgent);
        levels->sender.add(0.6);
        levels->receiver.add(0.6);
        animations.step(200);
        auto* morph = window->findChild<QQuickItem*>("morphWidget");
        auto* user = window->findChild<QQuickItem*>("userRings");
        auto* assistant = window->findChild<QQuickItem*>("assistantRings");
        if (!morph || !morph->property("turning").toBool() || !allPulsing(user) || !allPulsing(assistant)) {
            state.SkipWithError("the rings are not turning and pulsing");
            return;
        }
        // Argument 1 times a full grab per frame, and argument 0 waits for the window's own
        // render.
        const bool grab = state.range(0) == 1;
        QElapsedTimer clock;
        clock.start();
        qint64 renderStart = -1;
        int swapped = 0;
        qint64 renderTime = 0;
        // DirectConnection runs the slot in the emitting thread at the moment of the signal.
        // afterAnimating marks where render work starts, and frameSwapped marks where it ends.
        QObject::connect(window.get(), &QQuickWindow::afterAnimating, window.get(),
                         [&] { renderStart = clock.nsecsElapsed(); }, Qt::DirectConnection);
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
            // A swap with no afterAnimating before it keeps the previous renderTime. Either way
            // the start is cleared and the swap is counted.
            if (renderStart >= 0)
                renderTime = clock.nsecsElapsed() - renderStart;
            renderStart = -1;
            ++swapped;
        }, Qt::DirectConnection);
        double stepTotal = 0;
        double renderTotal = 0;
        // Let the first full frame go by.
        waitUntil([&] { return swapped > 0; });
        for (auto _ : state) {
            // The count before the tick, so the wait below needs a frame rendered after this step.
            const int before = swapped;
            const qint64 stepStart = clock.nsecsElapsed();
            // Only the clock step is timed here. The render share comes from the signals, which
            // keeps the wait for the frame tick out of the result.
            animations.tick(16);
            const qint64 stepTime = clock.nsecsElapsed() - stepStart;
            if (grab) {
                const qint64 grabStart = clock.nsecsElapsed();
                QImage frame = window->grabWindow();
                benchmark::DoNotOptimize(frame);
                // In the grab case the manual time is the step plus the grab, and no swap is
                // awaited.
                state.SetIterationTime(double(stepTime + clock.nsecsElapsed() - grabStart) / 1e9);
                continue;
            }
            // A second with no new frame ends the run with an error.
            if (!waitUntil([&] { return swapped > before; }, std::chrono::milliseconds(1000))) {
                state.SkipWithError("no frame was rendered");
                break;
            }
            // UseManualTime reports these seconds. For example, a 1.2 ms step and a 4.5 ms render
            // give 0.0057 s.
            state.SetIterationTime(double(stepTime + renderTime) / 1e9);
            stepTotal += double(stepTime) / 1e6;
            renderTotal += double(renderTime) / 1e6;
        }
        if (!grab && state.iterations() > 0) {
            // Averages in ms per iteration, reported only for the render case, since grab
            // iterations skip the totals.
            state.counters["stepMs"] = stepTotal / double(state.iterations());
            state.counters["renderMs"] = renderTotal / double(state.iterations());
        }
        state.counters["width"] = window->width();
        state.counters["height"] = window->height();
    }
    BlocScope::setCreator({});
    RouterConfigurator::setCurrent(nullptr);
}
BENCHMARK(BM_TalkScreenFrameWhileProcessing)->ArgName("fullGrab")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the environment names one, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the application and any window exist, so the scene graph renders in software.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
