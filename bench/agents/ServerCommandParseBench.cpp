// A server-command reply of 100 operations (tracks with updates and presets, sessions, buses):
// building the parser from the decoded reply, listing the types and taking every operation out
// flattened, as CommandRunner does before it builds the commands; and one operation of many
// members flattened on its own.

#include "agents/servercommand/ContextParser.h"

#include "api/models/ServerCommandModels.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tandrel;

std::string operation(int i)
{
    const auto name = "\"Track " + std::to_string(i) + "\"";
    switch (i % 4) {
    case 0:
        return R"({"operationType":"track","action":"update","name":)" + name
               + R"(,"type":"AudioTrack","format":"Mono","timebase":"Samples",)"
               + R"("updateType":{"trackUpdateAction":"volume","value":-6.5,"absolute":true}})";
    case 1:
        return R"({"operationType":"track","action":"create","name":)" + name
               + R"(,"type":"AudioTrack","format":"Stereo","timebase":"Ticks","preset":{"trackUpdateAction":"preset",)"
               + R"("sound":{"trackUpdateAction":"sound","value":"Bass Guitar"},)"
               + R"("soundSubtype":{"trackUpdateAction":"soundSubtype","value":"picked"},)"
               + R"("adjective":{"trackUpdateAction":"adjective","value":"darker"}}})";
    case 2:
        return R"({"operationType":"session","action":"update","name":"Song","audioFormat":{},"bitDepth":{},)"
               R"("sampleRate":{},"updateType":{"updateAction":"tempo","value":128}})";
    default:
        return R"({"operationType":"bus","action":"set","trackName":)" + name + R"(,"numberBus":2,"position":1})";
    }
}

api::YOXResponse hundredOperations()
{
    std::string operations = "[";
    for (int i = 0; i < 100; ++i)
        operations += (i ? "," : "") + operation(i);
    operations += "]";
    return api::readObjectForm<api::YOXResponse>(Json::parse(
        R"({"thoughts":"t","context":{"operations":)" + operations + R"(,"message":"m"},"cost":0.1,"time":2.0})"));
}

void BM_ParseAndFlattenReply(benchmark::State& state)
{
    const auto response = hundredOperations();
    std::size_t taken = 0;
    for (auto _ : state) {
        auto parser = agents::ContextParser::fromYOXResponse(response);
        taken = 0;
        for (const auto& type : parser.getOperationsList()) {
            auto data = parser.extractOperationData(type);
            taken += data ? 1 : 0;
            benchmark::DoNotOptimize(data);
        }
    }
    if (taken != 100)
        state.SkipWithError("not every operation came out");
    state.counters["operations"] = static_cast<double>(taken);
}
BENCHMARK(BM_ParseAndFlattenReply)->Unit(benchmark::kMicrosecond);

// One operation of many members, half of them nested one level, flattened: the time should grow
// with the member count, not with its square.
void BM_FlattenLargeOperation(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Json operation = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(operation.get_ref<Json::object_t&>());
    members.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; i += 2) {
        members.emplace_back("k" + std::to_string(i), i);
        members.emplace_back("m" + std::to_string(i), Json{{"v", i}});
    }
    std::size_t flattened = 0;
    for (auto _ : state) {
        auto flat = agents::ContextParser::flattenJson(operation);
        flattened = flat.size();
        benchmark::DoNotOptimize(flat);
    }
    if (flattened != static_cast<std::size_t>(count))
        state.SkipWithError("members went missing");
    state.counters["members"] = static_cast<double>(flattened);
}
BENCHMARK(BM_FlattenLargeOperation)->Arg(20'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

} // namespace
