#pragma once

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

namespace tandrel::test {

// Runs a coroutine to completion on the test's event loop and returns its value
// (or rethrows what it raised).
template <class T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Spins the event loop until `done` holds or the time runs out; true when it held.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Lets queued events run (stream deliveries, zero timers).
void processEvents();

// The build's bin/ folder (the program, ptsl.framework, tools).
std::string binDir();
// The source tree's root.
std::string sourceDir();

} // namespace tandrel::test
