#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// Keeps a click on one of the mini screen's buttons from being taken for a click on the window:
// a focus change first waits a moment for such a click. One application-wide object.
class PreventFromResizeClickController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kClickWait{100};

    // Calls the function once after the duration, on the event loop.
    using StartTimer = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    using Clock = std::function<QDateTime()>;

    // Without a timer or a clock, Qt's and the system's.
    explicit PreventFromResizeClickController(StartTimer startTimer = {}, Clock now = {}, QObject* parent = nullptr);
    ~PreventFromResizeClickController() override;

    struct NextClick {
        enum class Outcome {
            noClick,  // the wait ran out
            clicked,  // an action button was clicked in time
            replaced, // a later wait took this one's place
        };
        Outcome outcome = Outcome::noClick;
        std::optional<QDateTime> clickTime;

        // Whether the focus change that waited should be dropped.
        bool dropsFocusChange() const { return outcome != Outcome::noClick; }
    };

    // Becomes the click time when an action button is clicked within 100 ms, else nothing. A new
    // wait replaces a pending one, which then ends as replaced instead of never.
    QCoro::Task<NextClick> waitForNextClick();
    // An action button was clicked now.
    Q_INVOKABLE void onActionButtonClick();

    std::optional<QDateTime> lastClickTime() const { return m_lastClickTime; }
    bool hasPendingWait() const { return m_pending != nullptr; }

private:
    class Wait;
    static void finish(Wait& wait, NextClick result);

    StartTimer m_startTimer;
    Clock m_now;
    std::optional<QDateTime> m_lastClickTime;
    std::shared_ptr<Wait> m_pending;
};

} // namespace tandrel
