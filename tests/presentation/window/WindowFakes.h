/*
 * Test fakes for the window manager tests. The window fake records each operation as
 * "name(arguments)" and then passes through step. Step yields once, as a real window answers
 * later, then waits while a gate holds that operation's name, and throws if the name is marked as
 * failing. Only after step does the operation change the fake's size, position or flags, so a held
 * operation has not yet taken effect and a failing one is recorded but changes nothing. The agent
 * fake exposes a stream of tool states, and ManualTimers stores click-wait timers until a test
 * fires them.
 */
#pragma once

#include "agents/records/AgentRecords.h"
#include "agents/runtime/AgentIntegration.h"
#include "support/presentation/FakeAuthRepository.h"
#include "core/async/Delay.h"
#include "core/errors/AppError.h"
#include "core/json/RealText.h"
#include "core/repositories/WindowManagerRepository.h"
#include "presentation/window/PreventFromResizeClickController.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tandrel::test {

// Lets a test hold a named window operation until it says so.
class OperationGate : public QObject {
    Q_OBJECT
public:
    void hold(const std::string& operation) { held.insert(operation); }
    // Each release wakes every waiting operation. Each one checks again whether its own name is
    // still held.
    void release(const std::string& operation)
    {
        held.erase(operation);
        emit released();
    }
    bool isHeld(const std::string& operation) const { return held.count(operation) != 0; }
    std::set<std::string> held;
    // Operations now waiting at the gate.
    std::vector<std::string> waiting;

signals:
    void released();
};

// A window that only records what it was told, as "name(arguments)".
class FakeWindowManagerRepository : public WindowManagerRepository {
public:
    std::vector<std::string> calls;
    QSizeF size{960, 600};
    QPointF position{100, 50};
    double titleBarHeight = 28;
    bool onTop = false;
    bool resizable = true;
    QPointF topRight{1720, 0};
    OperationGate gate;
    // Operations that throw.
    std::set<std::string> failing;

    QCoro::Task<void> init() override
    {
        const std::string call = "init()";
        co_await step(call);
    }
    QCoro::Task<QSizeF> getWindowSize() override
    {
        const std::string call = "getWindowSize()";
        co_await step(call);
        QSizeF value = size;
        co_return value;
    }
    QCoro::Task<void> setWindowSize(QSizeF s, bool addTitleBarHeight) override
    {
        const std::string call = "setWindowSize(" + text(s) + (addTitleBarHeight ? ", +titleBar)" : ")");
        co_await step(call);
        // With the flag, the title bar height is added: 300 x 300 is kept as 300 x 328.
        size = addTitleBarHeight ? QSizeF(s.width(), s.height() + titleBarHeight) : s;
    }
    QCoro::Task<QPointF> getWindowPosition() override
    {
        const std::string call = "getWindowPosition()";
        co_await step(call);
        QPointF value = position;
        co_return value;
    }
    QCoro::Task<void> setWindowPosition(QPointF p) override
    {
        const std::string call = "setWindowPosition(" + text(p) + ")";
        co_await step(call);
        position = p;
    }
    QCoro::Task<void> setMinimumSize(QSizeF s) override
    {
        const std::string call = "setMinimumSize(" + text(s) + ")";
        co_await step(call);
    }
    QCoro::Task<void> setAspectRatio(double r) override
    {
        const std::string call = "setAspectRatio(" + number(r) + ")";
        co_await step(call);
    }
    QCoro::Task<void> setAlwaysOnTop(bool v) override
    {
        const std::string call = std::string("setAlwaysOnTop(") + (v ? "true" : "false") + ")";
        co_await step(call);
        onTop = v;
    }
    QCoro::Task<void> setResizable(bool v) override
    {
        const std::string call = std::string("setResizable(") + (v ? "true" : "false") + ")";
        co_await step(call);
        resizable = v;
    }
    QCoro::Task<void> setTitleBarShown(bool v) override
    {
        const std::string call = std::string("setTitleBarShown(") + (v ? "true" : "false") + ")";
        co_await step(call);
    }
    QCoro::Task<void> unfocus() override
    {
        const std::string call = "unfocus()";
        co_await step(call);
    }
    QCoro::Task<void> alignTopRight() override
    {
        const std::string call = "alignTopRight()";
        co_await step(call);
        // Aligning top-right puts the window at the fake's topRight, 1720,0, which a later
        // getWindowPosition returns.
        position = topRight;
    }

    void clear() { calls.clear(); }
    bool called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    static std::string number(double v)
    {
        // Six fixed decimals, then the trailing zeros and a bare point are cut: 1.6 gives
        // "1.600000" and then "1.6", and 960 gives "960.000000", then "960." and then "960".
        std::string s = json::fixedRealText(v, 6);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
    static std::string text(QSizeF s) { return number(s.width()) + "x" + number(s.height()); }
    static std::string text(QPointF p) { return number(p.x()) + "," + number(p.y()); }

private:
    QCoro::Task<void> step(const std::string& call)
    {
        calls.push_back(call);
        // The gate and the failing set match on the name before '(', e.g. "setWindowSize" for
        // "setWindowSize(200x200, +titleBar)".
        const std::string name = call.substr(0, call.find('('));
        // Every operation answers later, as a real window does.
        auto later = delay(std::chrono::milliseconds(0));
        co_await std::move(later);
        // A loop, because released also fires when some other name is let go.
        while (gate.isHeld(name)) {
            gate.waiting.push_back(name);
            auto released = qCoro(&gate, &OperationGate::released);
            co_await std::move(released);
            std::erase(gate.waiting, name);
        }
        // The failure is thrown after the call is recorded and after the gate, and before any
        // state change.
        if (failing.count(name))
            throw StateError("window operation failed: " + name);
    }
};

class FakeAgentIntegration : public agents::AgentIntegration {
public:
    // Session id and phase callbacks are ignored; only the tool-state stream is used.
    void updateSessionId(const std::string&) override {}
    void setOnPhaseChanged(std::function<void(agents::ConversationPhase)>) override {}
    BroadcastStream<agents::ToolExecutionState>& toolExecutionStateStream() override { return states; }
    BroadcastStream<agents::ToolExecutionState> states;
};

// A click-wait timer the test fires by hand.
struct ManualTimers {
    std::vector<std::function<void()>> pending;
    PreventFromResizeClickController::StartTimer starter()
    {
        // The duration is ignored: a timer fires only when the test calls fireAll.
        return [this](std::chrono::milliseconds, std::function<void()> fire) { pending.push_back(std::move(fire)); };
    }
    void fireAll()
    {
        // The pending list is taken out before firing, so timers that a fire starts wait for the
        // next call.
        auto due = std::move(pending);
        pending.clear();
        for (auto& fire : due)
            fire();
    }
};

} // namespace tandrel::test
