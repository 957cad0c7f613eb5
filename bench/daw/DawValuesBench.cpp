// Location parsing (target: under 200 ns, no allocation on the fast path) and a 5,000-clip PTSL
// clip list read and written (target: under 50 ms each way).

#include "daw/values/Clip.h"
#include "daw/values/TimelineLocation.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
// Total of every call to the replaced global operator new below. A case reads it before and after
// its loop to get the allocations made during it.
std::atomic<long> allocations{0};
}

// Counts heap allocations so the benchmark can show the parse path makes none.
void* operator new(std::size_t size)
{
    // Relaxed order is enough, because only the count matters and it is read after the loop.
    // malloc may return null for zero bytes, so a size of zero asks for one byte.
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    // Failing like the standard operator new, so callers that catch bad_alloc see the same thing.
    throw std::bad_alloc();
}
// Both delete forms hand the memory back to free, because the new above takes it from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using tandrel::Clip;
using tandrel::Json;
using tandrel::TimelineLocation;
using tandrel::TimelineLocationType;

void parseLocation(benchmark::State& state, const char* text, TimelineLocationType type)
{
    // kAvgIterations divides the difference by the iteration count. For example, 0 allocations
    // over a million iterations reports 0 allocs/iter, which shows the parse made none.
    const long before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(TimelineLocation::parse(text, type));
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void parseAutoType(benchmark::State& state, const char* text)
{
    const long before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(TimelineLocation::parseAutoType(text));
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// Each capture registers a named case that passes its text and location type to parseLocation. The
// padded case puts spaces before the fields and writes the ticks as 000.
BENCHMARK_CAPTURE(parseLocation, bars, "17|3|480", TimelineLocationType::barsBeats);
BENCHMARK_CAPTURE(parseLocation, barsPadded, " 1| 1| 000", TimelineLocationType::barsBeats);
BENCHMARK_CAPTURE(parseLocation, minutesSeconds, "12:30.250", TimelineLocationType::minutesSeconds);
BENCHMARK_CAPTURE(parseLocation, samples, "1234567890", TimelineLocationType::samples);
BENCHMARK_CAPTURE(parseAutoType, minutesSeconds, "12:30.250");

void locationToString(benchmark::State& state)
{
    // Built before the loop, so only toString is timed.
    const auto location = TimelineLocation::fromMinutesSeconds(12, 30, 250);
    for (auto _ : state)
        benchmark::DoNotOptimize(location.toString());
}
BENCHMARK(locationToString);

// A clip list as PTSL answers it.
std::string clipListText(int count)
{
    // 5,000 clips give a large text. Each clip's points are spaced 48,000 samples apart and span
    // 96,000, so clip 2 runs from 96000 to 192000.
    Json clips = Json::array();
    for (int i = 0; i < count; ++i) {
        const auto id = std::to_string(i);
        const auto point = [](std::int64_t position) {
            return Json{{"time_type", "TLType_Samples"}, {"position", position}};
        };
        // Every third clip, i = 0, 3, 6 and so on, is MIDI and the rest are audio, so the reader
        // meets both clip types.
        clips.push_back(Json{
            {"clip_id", "clip-" + id},
            {"clip_full_name", "Gtr_" + id + ".L"},
            {"clip_root_name", "Gtr_" + id},
            {"start_point", point(i * 48000)},
            {"end_point", point(i * 48000 + 96000)},
            {"sync_point", point(i * 48000)},
            {"original_timestamp_point", Json{{"time_type", "TLType_MinSecs"}, {"location", "0:01.500"}}},
            {"user_timestamp_point", Json{{"time_type", "TLType_MinSecs"}, {"location", "0:02.000"}}},
            {"clip_type", i % 3 ? "CType_Audio" : "CType_MIDI"},
            {"file_id", "file-" + id},
            {"src_start_point", point(0)},
            {"src_end_point", point(96000)},
            {"transpose_semitones", 0},
            {"transpose_cents", 0},
        });
    }
    return Json{{"clip_list", clips}}.dump();
}

std::vector<Clip> readClipList(const std::string& text)
{
    const auto answer = Json::parse(text);
    const auto& list = answer.at("clip_list");
    std::vector<Clip> clips;
    // Reserving the list's size keeps the vector from regrowing while 5,000 clips are added.
    clips.reserve(list.size());
    for (const auto& item : list)
        clips.push_back(Clip::fromJson(item));
    return clips;
}

std::string writeClipList(const std::vector<Clip>& clips)
{
    Json list = Json::array();
    for (const auto& clip : clips)
        list.push_back(clip.toJson());
    return list.dump();
}

void readClips(benchmark::State& state)
{
    // The text is built once, outside the loop, so each iteration times the parse and the
    // conversion to clips only.
    const auto text = clipListText(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(readClipList(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(readClips)->Unit(benchmark::kMillisecond);

// The JSON text alone, for comparison: the part of a read that is not ours.
void parseClipListText(benchmark::State& state)
{
    const auto text = clipListText(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(parseClipListText)->Unit(benchmark::kMillisecond);

void clipsToJson(benchmark::State& state)
{
    // Read once before the loop, so the loop times only toJson and the array appends, without
    // dump.
    const auto clips = readClipList(clipListText(5000));
    for (auto _ : state) {
        Json list = Json::array();
        for (const auto& clip : clips)
            list.push_back(clip.toJson());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(clipsToJson)->Unit(benchmark::kMillisecond);

void readClipsFromParsedJson(benchmark::State& state)
{
    // The text is parsed before the loop, so comparing this case with readClips separates the
    // parse from the conversion.
    const auto answer = Json::parse(clipListText(5000));
    for (auto _ : state) {
        std::vector<Clip> clips;
        clips.reserve(5000);
        for (const auto& item : answer.at("clip_list"))
            clips.push_back(Clip::fromJson(item));
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(readClipsFromParsedJson)->Unit(benchmark::kMillisecond);

void writeClips(benchmark::State& state)
{
    // Times what clipsToJson does plus the dump to text.
    const auto clips = readClipList(clipListText(5000));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeClipList(clips));
}
BENCHMARK(writeClips)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
