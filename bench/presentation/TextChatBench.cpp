// The text chat over a history of 10,000 messages, on the software renderer at 960 × 600.
// Targets: the screen shown with its history in under 300 ms; one new message applied in under
// 5 ms; a scroll frame in under 16 ms.

#include "presentation/desktop/AccountFakes.h"
#include "presentation/text/ChatFakes.h"
#include "support/presentation/QmlScreenTest.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/text/MessageList.h"
#include "presentation/text/TextCubit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tandrel;
using namespace tandrel::test;

namespace {

constexpr int kHistory = 10'000;

const char* kScreen = R"(
import QtQuick
import Tandrel.Presentation
Window {
    width: 960; height: 600; visible: true
    BlocScope { anchors.fill: parent; bindsFactory: true; TextScreen { anchors.fill: parent } }
}
)";

// Spins without sleeping, unlike the tests' wait: the time to the condition is what is measured.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// One text screen over fakes; `show` delivers the history and waits for the first frame.
struct ChatScreen {
    ChatScreen()
    {
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            return type == "TextCubit" ? new TextCubit(repository, profiles, orchestrator) : nullptr;
        });
        addPresentationModule(engine);
        profiles->publish(FakeUserProfileRepository::named("Jane Doe"));
    }
    ~ChatScreen()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BlocScope::setCreator({});
    }

    bool show(const std::vector<Message>& history)
    {
        QQmlComponent component(&engine);
        component.setData(kScreen, QUrl::fromLocalFile(QDir::temp().filePath("TextChatBench.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window)
            return false;
        repository->messages.push(history);
        repository->sessions.push({{"session-1", std::chrono::system_clock::now()}});
        if (!spinUntil([&] {
                list = findItem(window->contentItem(), "messageList");
                model = list ? qobject_cast<MessageList*>(list->property("model").value<QObject*>()) : nullptr;
                return model && model->count() == int(history.size());
            }))
            return false;
        frame();
        return true;
    }
    // One frame: polish, sync and render on the software scene graph.
    void frame() { benchmark::DoNotOptimize(window->grabWindow()); }

    std::shared_ptr<FakeMessageRepository> repository = std::make_shared<FakeMessageRepository>();
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    std::shared_ptr<FakeOrchestratorAgentRepository> orchestrator = std::make_shared<FakeOrchestratorAgentRepository>();
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* list = nullptr;
    MessageList* model = nullptr;
};

// From the screen's creation to its first frame with the whole history in the model.
void BM_TextChatShown(benchmark::State& state)
{
    const auto history = chatHistory(kHistory);
    for (auto _ : state) {
        ChatScreen screen;
        if (!screen.show(history)) {
            state.SkipWithError("the chat did not show its history");
            return;
        }
        state.PauseTiming();
        screen.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextChatShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// A new message arrives as a new history one longer: the holder's state, the model's row insert
// and the list's relayout, without rendering. The store builds and posts its result on its
// worker, so the fake's copies of it are left out of the time.
void BM_TextChatOneNewMessage(benchmark::State& state)
{
    ChatScreen screen;
    const auto history = chatHistory(kHistory);
    if (!screen.show(history)) {
        state.SkipWithError("the chat did not show its history");
        return;
    }
    auto longer = history;
    longer.insert(longer.begin(), chatMessage("new", "Track created", MessageSenderType::assistant));
    for (auto _ : state) {
        state.PauseTiming();
        screen.repository->messages.push(longer);
        state.ResumeTiming();
        // Only the delivery and what it sets off; the window's frame timer stays out.
        QCoreApplication::sendPostedEvents();
        screen.list->ensurePolished();
        if (screen.model->count() != kHistory + 1) {
            state.SkipWithError("the new message did not arrive");
            return;
        }
        state.PauseTiming();
        screen.repository->messages.push(history);
        spinUntil([&] { return screen.model->count() == kHistory; });
        screen.list->ensurePolished();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextChatOneNewMessage)->Unit(benchmark::kMillisecond);

// Scrolling through the history: one step of the list and the frame that shows it.
void BM_TextChatScrollFrame(benchmark::State& state)
{
    ChatScreen screen;
    if (!screen.show(chatHistory(kHistory))) {
        state.SkipWithError("the chat did not show its history");
        return;
    }
    double y = screen.list->property("contentY").toDouble();
    const double step = 40;
    for (auto _ : state) {
        y += step;
        screen.list->setProperty("contentY", y);
        screen.frame();
    }
    state.counters["scrolled_px"] = y;
}
BENCHMARK(BM_TextChatScrollFrame)->Unit(benchmark::kMillisecond);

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
