/*
 * Waits on a single-shot timer kept in the coroutine's own frame.
 */
#include "Delay.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace tandrel {

QCoro::Task<void> delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace tandrel
