// The sheet of every shared component re-laid after a window resize: every size goes through sp,
// so a resize re-evaluates them all and the rows, columns and flows lay out again. Target: well
// under 4 ms per resize.

#include "presentation/PresentationModule.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

namespace {

void BM_ComponentSheetRelayoutAfterResize(benchmark::State& state)
{
    QQuickView view;
    tandrel::addPresentationModule(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(960, 600);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(TANDREL_COMPONENT_SHEET)));
    if (view.status() != QQuickView::Ready) {
        state.SkipWithError("the component sheet did not load");
        return;
    }
    // Not shown: nothing renders, so only bindings and layout are timed.
    QCoreApplication::processEvents();
    const auto items = view.rootObject()->findChildren<QQuickItem*>();
    bool large = false;
    for (auto _ : state) {
        large = !large;
        const QSize size = large ? QSize(1440, 900) : QSize(960, 600);
        view.resize(size);
        // What the view does for its root when it is shown.
        view.rootObject()->setSize(size);
        // Polishing is where positioners place their children; do it now instead of at the
        // next frame.
        for (auto* item : items)
            item->ensurePolished();
        view.rootObject()->ensurePolished();
    }
    state.counters["items"] = double(items.size());
    // A resize that never reached the sheet would time nothing.
    if (view.rootObject()->property("k").toDouble() != (large ? 1.5 : 1.0))
        state.SkipWithError("the sheet did not follow the window size");
}
BENCHMARK(BM_ComponentSheetRelayoutAfterResize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
