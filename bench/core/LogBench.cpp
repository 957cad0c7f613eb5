/*
 * Times log calls that the configured level should drop: debug calls at the warning level, with a
 * long string and with a short literal, and error calls with an error text after the log is reset.
 * Each case does its set-up only once per process, behind a function-local static flag, because
 * Google Benchmark calls each function more than once.
 */
#include "core/log/LogService.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Configures the log at the warning level, so debug and info calls are dropped.
void initAtWarning()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    tandrel::AppConfig config;
    config.logLevel = "warning";
    // init is a coroutine, and waitFor runs until it completes, so the level is in place before
    // the first timed call.
    QCoro::waitFor(tandrel::LogService::init(config));
}

void BM_DebugBelowLevel(benchmark::State& state)
{
    initAtWarning();
    const std::string message = "a message long enough to need its own allocation";
    for (auto _ : state)
        tandrel::LogService::d(message);
}
BENCHMARK(BM_DebugBelowLevel);

void BM_DebugBelowLevelShortLiteral(benchmark::State& state)
{
    initAtWarning();
    for (auto _ : state)
        tandrel::LogService::d("short");
}
BENCHMARK(BM_DebugBelowLevelShortLiteral);

void BM_ErrorWithDetailsBelowOff(benchmark::State& state)
{
    static bool off = false;
    if (!off) {
        off = true;
        // Only on the first call, as with initAtWarning's guard, since the function runs again for
        // each measurement.
        tandrel::LogService::reset();
    }
    const std::string message = "a message long enough to need its own allocation";
    const std::optional<std::string> error = std::string("an error text that is also long");
    for (auto _ : state)
        tandrel::LogService::e(message, error);
}
BENCHMARK(BM_ErrorWithDetailsBelowOff);

} // namespace

