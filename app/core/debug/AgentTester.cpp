/*
 * Formats the agent tester's statistics as JSON and as readable text, and gives the tester
 * repository its three replay streams. The flow, iteration and result records carry no fields yet,
 * so only AgentTestStats holds data. Durations are written as millisecond counts in JSON and as
 * h:mm:ss.micro text in toString.
 */
#include "AgentTester.h"

#include "core/json/RealText.h"
#include "core/streams/ReplayStream.h"

#include <cstdio>

namespace tandrel {

namespace {

// "0:00:01.500000": hours, minutes, seconds and microseconds.
std::string durationText(std::chrono::milliseconds duration)
{
    // The sign is taken off first so that the divisions and modulos work on a non-negative count.
    // For example, 1500 ms gives 1,500,000 µs, which is 0 h, 0 min, 1 s and 500000 µs, so
    // "0:00:01.500000". -1500 ms gives "-0:00:01.500000". Hours are not padded.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    const auto sign = micros < 0 ? "-" : "";
    const auto value = micros < 0 ? -micros : micros;
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%06lld", sign, static_cast<long long>(value / 3600000000),
                  static_cast<long long>(value / 60000000 % 60), static_cast<long long>(value / 1000000 % 60),
                  static_cast<long long>(value % 1000000));
    return text;
}

} // namespace

Json AgentTestStats::toJson() const
{
    // Each duration goes out as its millisecond count. currentIterationStats is written as an
    // empty array, because its records have no fields to show.
    return Json{{"iterationProgress", iterationProgress},
                {"totalIterations", totalIterations},
                {"currentIteration", currentIteration},
                {"timeUntilNextIteration", timeUntilNextIteration.count()},
                {"currentIterationStats", Json::array()},
                {"totalElapsedTime", totalElapsedTime.count()},
                {"totalPassedCommands", totalPassedCommands},
                {"totalFailedCommands", totalFailedCommands},
                {"totalCommands", totalCommands}};
}

std::string AgentTestStats::toString() const
{
    std::string stats = "[";
    // Each entry adds one placeholder, with ", " before every entry but the first. Two entries
    // give "[AgentTestIterationStats(), AgentTestIterationStats()]".
    for (std::size_t i = 0; i < currentIterationStats.size(); ++i)
        stats += i ? ", AgentTestIterationStats()" : "AgentTestIterationStats()";
    stats += "]";
    return "AgentTestStats(iterationProgress: " + json::realText(iterationProgress)
           + ", totalIterations: " + std::to_string(totalIterations)
           + ", currentIteration: " + std::to_string(currentIteration)
           + ", timeUntilNextIteration: " + durationText(timeUntilNextIteration)
           + ", currentIterationStats: " + stats + ", totalElapsedTime: " + durationText(totalElapsedTime)
           + ", totalPassedCommands: " + std::to_string(totalPassedCommands)
           + ", totalFailedCommands: " + std::to_string(totalFailedCommands)
           + ", totalCommands: " + std::to_string(totalCommands) + ")";
}

// The statistics and results streams are built with a default value and the flow stream with none.
// All three are locals, so they are gone when the constructor returns.
AgentTesterRepositoryImpl::AgentTesterRepositoryImpl()
{
    // Made as the tester would make them; nothing listens yet, so none is kept.
    ReplayStream<AgentTestFlow> flow;
    ReplayStream<AgentTestStats> stats{AgentTestStats{}};
    ReplayStream<std::vector<AgentTestFlowResults>> results{std::vector<AgentTestFlowResults>{}};
}

} // namespace tandrel
