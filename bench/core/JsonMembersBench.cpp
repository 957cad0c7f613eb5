#include "core/json/Json.h"
#include "core/preferences/PreferencesStore.h"
#include "support/json/CollidingKeys.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

// Objects of many members, as a hostile peer or a grown file sends them. Reading must stay linear:
// the "per_member" counter (seconds per member) should be flat from 1,000 to 200,000 members.
// The stock ordered parser is measured beside it on the smaller sizes only: it compares each new
// key with every earlier one, so its time per member grows with the count.

namespace {

std::string manyMembers(std::int64_t count)
{
    std::string text = "{";
    for (std::int64_t i = 0; i < count; ++i)
        text += (i ? ",\"member" : "\"member") + std::to_string(i) + "\":\"value" + std::to_string(i) + "\"";
    return text + "}";
}

void countMembers(benchmark::State& state)
{
    const auto members = static_cast<double>(state.range(0));
    state.counters["per_member"] =
        benchmark::Counter(members, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseManyMembers(benchmark::State& state)
{
    const std::string text = manyMembers(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(tandrel::json::parse(text));
    countMembers(state);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseManyMembers)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// Keys a peer chose so that all share one value of the standard string hash: per member, this
// should cost what the members above cost.
void BM_ParseKeysSharingOneStandardHash(benchmark::State& state)
{
    const auto keys = tandrel::test::keysSharingOneStandardHash(static_cast<std::size_t>(state.range(0)));
    if (!keys) {
        state.SkipWithError("this standard library hashes strings otherwise");
        return;
    }
    const std::string text = tandrel::test::objectOfKeys(*keys);
    for (auto _ : state)
        benchmark::DoNotOptimize(tandrel::json::parse(text));
    countMembers(state);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseKeysSharingOneStandardHash)->Arg(10'000)->Arg(65'536)->Unit(benchmark::kMillisecond);

void BM_StockParseManyMembers(benchmark::State& state)
{
    const std::string text = manyMembers(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(tandrel::Json::parse(text));
    countMembers(state);
}
BENCHMARK(BM_StockParseManyMembers)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A new store reading a preferences file of that many members, and one write of it back.
void BM_PreferencesManyMembers(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string text = manyMembers(state.range(0));
    QFile file(QString::fromStdString(folder + "/" + tandrel::PreferencesStore::fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size())) {
        state.SkipWithError("could not write the preferences file");
        return;
    }
    file.close();
    const std::string last = "member" + std::to_string(state.range(0) - 1);
    for (auto _ : state) {
        tandrel::PreferencesStore store(folder);
        benchmark::DoNotOptimize(store.getString(last));
        store.setString(last, "value");
    }
    countMembers(state);
}
BENCHMARK(BM_PreferencesManyMembers)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
