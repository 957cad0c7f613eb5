/*
 * Times two things on a server-command reply: decoding it into a YOXResponse, and writing each
 * decoded operation back in list form. The reply is built from a fixture file by repeating that
 * file's operations up to a requested count. The decode series runs at 10, 100 and 1,000
 * operations and is fitted to a linear complexity. The write series decodes a 1,000-operation
 * reply once, outside the loop, and times only the writing.
 */
#include "api/models/ServerCommandModels.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using tandrel::api::Json;

// A reply of `count` operations, cycling through the fixture's mix of every kind.
Json replyWith(std::size_t count)
{
    std::ifstream in(std::string(TANDREL_API_FIXTURES) + "/reply-every-kind.json");
    std::stringstream text;
    text << in.rdbuf();
    Json reply = Json::parse(text.str());
    const Json mix = reply["context"]["operations"];
    Json operations = Json::array();
    for (std::size_t i = 0; i < count; ++i)
        operations.push_back(mix[i % mix.size()]);
    reply["context"]["operations"] = std::move(operations);
    return reply;
}

// Decoding grows linearly with the operations; a reply of 1,000 should take well under 20 ms.
void BM_DecodeReply(benchmark::State& state)
{
    const Json reply = replyWith(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto decoded = tandrel::api::readObjectForm<tandrel::api::YOXResponse>(reply);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeReply)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_WriteListForms(benchmark::State& state)
{
    const auto reply = tandrel::api::readObjectForm<tandrel::api::YOXResponse>(replyWith(1000));
    for (auto _ : state) {
        for (const auto& operation : reply.context.operations)
            benchmark::DoNotOptimize(tandrel::api::writeListForm(operation));
    }
}
BENCHMARK(BM_WriteListForms)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
