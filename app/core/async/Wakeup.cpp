#include "Wakeup.h"

#include <QCoro/QCoroSignal>

namespace tandrel {

void Wakeup::wake()
{
    if (woken_)
        return;
    woken_ = true;
    emit woken();
}

QCoro::Task<bool> Wakeup::wait(std::chrono::milliseconds limit)
{
    if (woken_)
        co_return true;
    // A signal of our own with no arguments: awaiting QTimer::timeout binds a reference to its
    // private tag argument, which is undefined behaviour.
    const auto fired = co_await qCoro(this, &Wakeup::woken, limit);
    co_return fired.has_value() || woken_;
}

} // namespace tandrel
