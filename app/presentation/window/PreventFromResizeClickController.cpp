/*
 * Lets a focus change wait briefly for a click on an action button. waitForNextClick creates a
 * Wait and keeps it as the one pending wait. A timeout, a click, a newer wait or destruction then
 * finishes it, and the awaiting coroutine resumes with the outcome. finish records a result only
 * once, so the first of these wins and the rest do nothing.
 */
#include "presentation/window/PreventFromResizeClickController.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace tandrel {

class PreventFromResizeClickController::Wait : public QObject {
    Q_OBJECT
public:
    bool done = false;
    NextClick result;

signals:
    void finished();
};

PreventFromResizeClickController::PreventFromResizeClickController(StartTimer startTimer, Clock now, QObject* parent)
    : QObject(parent), m_startTimer(std::move(startTimer)), m_now(std::move(now))
{
    // The default timer is a Qt single shot with this object as context, so it is dropped if the
    // controller is destroyed first.
    if (!m_startTimer)
        m_startTimer = [this](std::chrono::milliseconds duration, std::function<void()> fire) {
            QTimer::singleShot(duration, this, std::move(fire));
        };
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
}

PreventFromResizeClickController::~PreventFromResizeClickController()
{
    // A pending wait ends as replaced, so its awaiting coroutine still resumes.
    if (auto pending = std::exchange(m_pending, nullptr))
        finish(*pending, {NextClick::Outcome::replaced, std::nullopt});
}

void PreventFromResizeClickController::finish(Wait& wait, NextClick result)
{
    if (wait.done)
        return;
    wait.done = true;
    wait.result = std::move(result);
    emit wait.finished();
}

QCoro::Task<PreventFromResizeClickController::NextClick> PreventFromResizeClickController::waitForNextClick()
{
    auto wait = std::make_shared<Wait>();
    if (auto replaced = std::exchange(m_pending, wait))
        finish(*replaced, {NextClick::Outcome::replaced, std::nullopt});
    // Each wait runs out on its own timer, so a replaced wait's timer cannot cut a later one short.
    m_startTimer(kClickWait, [self = QPointer(this), weak = std::weak_ptr<Wait>(wait)] {
        // The timer holds the wait only weakly; once the coroutine is done and the wait is no
        // longer pending, lock fails and the timeout does nothing.
        auto expired = weak.lock();
        if (!expired)
            return;
        if (self && self->m_pending == expired)
            self->m_pending.reset();
        finish(*expired, {NextClick::Outcome::noClick, std::nullopt});
    });
    // A StartTimer that calls the function at once finishes the wait before this point; awaiting
    // finished then would never resume.
    if (!wait->done) {
        auto finished = qCoro(wait.get(), &Wait::finished);
        co_await std::move(finished);
    }
    NextClick result = wait->result;
    co_return result;
}

void PreventFromResizeClickController::onActionButtonClick()
{
    const QDateTime now = m_now();
    m_lastClickTime = now;
    if (auto pending = std::exchange(m_pending, nullptr))
        finish(*pending, {NextClick::Outcome::clicked, now});
}

} // namespace tandrel

#include "PreventFromResizeClickController.moc"
