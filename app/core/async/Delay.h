#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace tandrel {

// Resumes after `duration` on the event loop.
QCoro::Task<void> delay(std::chrono::milliseconds duration);

} // namespace tandrel
