// Listing 1,000 tracks and up to 10,000 clips from the DAW simulator through the facade, end to
// end (facade -> runner -> bridge -> ptsl library -> gRPC -> simulator and back), and the share
// of that spent turning the decoded answers into tracks and clips.

#include "protools/facade/ProToolsFacade.h"
#include "protools/facade/ProToolsTrackUtils.h"
#include "protools/ptsl/PTSL.h"

#include "support/SimulatedProTools.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tandrel;

constexpr int kTracks = 1000;
constexpr int kClips = 10000;
constexpr int kGetTrackList = 3;
constexpr int kGetClipList = 125;
constexpr int kPage = 2000;

bench::SimulatedProTools& setup()
{
    static bench::SimulatedProTools* s = bench::startSimulatedProTools(TANDREL_PTSL_LIBRARY_FILE).release();
    return *s;
}

// A session of 1,000 tracks and `clips` clips in the simulator.
void useSession(int clips)
{
    static int current = -1;
    if (current == clips)
        return;
    auto& s = setup();
    s.sim->reset();
    s.runScript("dawsim.generate", {std::to_string(kTracks), std::to_string(clips)});
    current = clips;
}

Json request(int commandId, const std::string& body)
{
    const auto response = ptsl::PTSL::instance().sendRequest(commandId, body);
    if (response.status != ptsl::CommandStatusType::Completed)
        throw std::runtime_error(response.toString());
    return Json::parse(response.responseBodyJson);
}

// The whole clip list as one answer, fetched in pages so that it fits the transport.
const Json& clipAnswer()
{
    static const Json answer = [] {
        useSession(kClips);
        Json list = Json::array();
        for (int offset = 0; offset < kClips; offset += kPage) {
            auto page = request(kGetClipList, R"({"pagination_request":{"limit":)" + std::to_string(kPage)
                                                  + R"(,"offset":)" + std::to_string(offset) + "}}");
            for (auto& item : page.at("clip_list"))
                list.push_back(std::move(item));
        }
        return Json{{"clip_list", std::move(list)}};
    }();
    return answer;
}

void BM_GetTracksEndToEnd(benchmark::State& state)
{
    useSession(0);
    auto& s = setup();
    for (auto _ : state) {
        auto result = QCoro::waitFor(s.facade->getTracks({}));
        if (!result.isSuccess() || result.result()->size() != kTracks) {
            state.SkipWithError(result.error().value_or("the listing was short").c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_GetTracksEndToEnd)->Unit(benchmark::kMillisecond);

void BM_GetClipListEndToEnd(benchmark::State& state)
{
    const auto clips = static_cast<int>(state.range(0));
    useSession(clips);
    auto& s = setup();
    for (auto _ : state) {
        auto result = QCoro::waitFor(s.facade->getClipList(std::nullopt, std::nullopt, {}));
        if (!result.isSuccess() || static_cast<int>(result.result()->size()) != clips) {
            state.SkipWithError(result.error().value_or("the clip list was short").c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_GetClipListEndToEnd)->Arg(1000)->Arg(5000)->Arg(kClips)->Unit(benchmark::kMillisecond);

// The facade's own share: decoded answer -> tracks.
void BM_DecodeTracks(benchmark::State& state)
{
    useSession(0);
    const auto answer = request(kGetTrackList, "{}");
    const auto& list = answer.at("track_list");
    for (auto _ : state) {
        std::vector<Track> tracks;
        tracks.reserve(list.size());
        for (const auto& item : list)
            tracks.push_back(trackFromPtsl(item));
        benchmark::DoNotOptimize(tracks);
    }
}
BENCHMARK(BM_DecodeTracks)->Unit(benchmark::kMillisecond);

// The facade's own share: decoded answer -> 10,000 clips (meant to stay under 50 ms).
void BM_DecodeClips(benchmark::State& state)
{
    const auto& list = clipAnswer().at("clip_list");
    for (auto _ : state) {
        std::vector<Clip> clips;
        clips.reserve(list.size());
        for (const auto& item : list)
            clips.push_back(Clip::fromJson(item));
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(BM_DecodeClips)->Unit(benchmark::kMillisecond);

// The runner's share for the same answer: its text -> JSON.
void BM_ParseClipListText(benchmark::State& state)
{
    const auto body = clipAnswer().dump();
    for (auto _ : state) {
        auto json = Json::parse(body);
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ParseClipListText)->Unit(benchmark::kMillisecond);

} // namespace

