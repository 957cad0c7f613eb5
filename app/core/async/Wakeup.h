#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>

namespace tandrel {

// A one-shot wake-up that a coroutine can wait on with a limit. A wake that comes before the
// wait is kept, so a signal raised while the caller was still setting up is not lost.
class Wakeup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void wake();
    bool isWoken() const { return woken_; }

    // True when woken (now or before), false when `limit` passed first.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);

Q_SIGNALS: // spelled out: GStreamer users build with QT_NO_KEYWORDS
    void woken();

private:
    bool woken_ = false;
};

} // namespace tandrel
