// One turn's session-state message on the DAW simulator: SessionInfoBuilder.build and the payload
// text, for sessions of 10/100/500 tracks and 0/1k/10k clips. Reports time, characters and DAW
// queries per turn; a second series times the application's own share on answers captured from
// the same session (parsing the PTSL answers, building the records, writing the payload), without
// the simulator's work or the loopback transfer.

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/memory/SessionInfoBuilder.h"

#include "protools/facade/ClipListDecoder.h"
#include "protools/facade/ProToolsFacade.h"
#include "protools/facade/ProToolsTrackUtils.h"

#include "support/SimulatedProTools.h"

#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tandrel;

bench::SimulatedProTools& setup()
{
    static bench::SimulatedProTools* s = bench::startSimulatedProTools(TANDREL_PTSL_LIBRARY_FILE).release();
    return *s;
}

// An open session of `tracks` tracks and `clips` clips in the simulator.
void useSession(int tracks, int clips)
{
    static std::pair<int, int> current{-1, -1};
    if (current == std::pair{tracks, clips})
        return;
    auto& s = setup();
    s.sim->reset();
    s.createSession();
    s.runScript("dawsim.generate", {std::to_string(tracks), std::to_string(clips)});
    current = {tracks, clips};
}

// What the orchestrator sends each turn.
std::string payloadText(const agents::SessionUpdatePayload& payload)
{
    return "SessionState:\n" + payload.toJsonText();
}

void BM_SessionStateTurn(benchmark::State& state)
{
    const auto tracks = static_cast<int>(state.range(0));
    const auto clips = static_cast<int>(state.range(1));
    useSession(tracks, clips);
    auto& s = setup();
    agents::OptimizedSessionMemoryProvider provider(s.facade);

    const auto logged = s.sim->requestLog().size();
    std::size_t chars = 0;
    std::size_t turns = 0;
    for (auto _ : state) {
        const auto payload = QCoro::waitFor(provider.createUpdatePayload());
        if (payload.fullSessionState.tracks.size() != static_cast<std::size_t>(tracks)
            || payload.fullSessionState.clips.size() != static_cast<std::size_t>(clips)) {
            state.SkipWithError("the snapshot was incomplete");
            break;
        }
        const auto text = payloadText(payload);
        chars = text.size();
        ++turns;
        benchmark::DoNotOptimize(text);
    }
    if (turns > 0) {
        state.counters["chars"] = static_cast<double>(chars);
        state.counters["queries_per_turn"]
            = static_cast<double>(s.sim->requestLog().size() - logged) / static_cast<double>(turns);
    }
}
BENCHMARK(BM_SessionStateTurn)
    ->ArgsProduct({{10, 100, 500}, {0, 1000, 10000}})
    ->ArgNames({"tracks", "clips"})
    ->Unit(benchmark::kMillisecond);

// The answers of one turn, as the bridge hands them over: (command id, answer text).
std::vector<std::pair<int, std::string>> capturedAnswers()
{
    auto& s = setup();
    const auto before = s.sim->requestLog().size();
    QCoro::waitFor(agents::SessionInfoBuilder::build(s.facade));
    const auto log = s.sim->requestLog();
    std::vector<std::pair<int, std::string>> answers;
    for (std::size_t i = before; i < log.size(); ++i) {
        const auto response = ptsl::PTSL::instance().sendRequest(log[i].commandId, log[i].body);
        answers.emplace_back(log[i].commandId, response.responseBodyJson);
    }
    return answers;
}

// The application's share of a turn: every answer parsed, tracks and clips decoded, the state
// assembled and the payload written. The other answers are small and only parsed.
void BM_SessionStateAppShare(benchmark::State& state)
{
    const auto tracks = static_cast<int>(state.range(0));
    const auto clips = static_cast<int>(state.range(1));
    useSession(tracks, clips);
    const auto answers = capturedAnswers();
    std::size_t bytes = 0;
    for (const auto& [id, text] : answers)
        bytes += text.size();

    for (auto _ : state) {
        agents::SessionUpdatePayload payload;
        payload.fullSessionState.name = "Bench Song";
        for (const auto& [id, text] : answers) {
            // The clip list as the facade reads it: straight from the text.
            if (id == 125) {
                if (auto clips = decodeClipListText(text)) {
                    payload.fullSessionState.clips = std::move(*clips);
                    continue;
                }
            }
            const auto answer = Json::parse(text);
            if (id == 3) {
                for (const auto& item : answer.at("track_list"))
                    payload.fullSessionState.tracks.push_back(trackFromPtsl(item));
            } else if (id == 125) {
                for (const auto& item : answer.at("clip_list"))
                    payload.fullSessionState.clips.push_back(Clip::fromJson(item));
            }
        }
        const auto text = payloadText(payload);
        benchmark::DoNotOptimize(text);
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SessionStateAppShare)
    ->ArgsProduct({{10, 100, 500}, {0, 1000, 10000}})
    ->ArgNames({"tracks", "clips"})
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The parts of the application's share at the largest size, one by one.
struct LargeTurn {
    std::vector<std::pair<int, std::string>> answers;
    std::vector<Json> parsed;
    agents::SessionUpdatePayload payload;
};

const LargeTurn& largeTurn()
{
    static const LargeTurn turn = [] {
        LargeTurn t;
        useSession(500, 10000);
        t.answers = capturedAnswers();
        for (const auto& [id, text] : t.answers)
            t.parsed.push_back(Json::parse(text));
        t.payload = QCoro::waitFor(agents::OptimizedSessionMemoryProvider(setup().facade).createUpdatePayload());
        return t;
    }();
    return turn;
}

void BM_LargeTurnParseAnswers(benchmark::State& state)
{
    const auto& turn = largeTurn();
    for (auto _ : state)
        for (const auto& [id, text] : turn.answers) {
            auto json = Json::parse(text);
            benchmark::DoNotOptimize(json);
        }
}
BENCHMARK(BM_LargeTurnParseAnswers)->Unit(benchmark::kMillisecond);

// The clip list as the facade now reads it, for comparison with parsing and decoding above.
void BM_LargeTurnReadClipListText(benchmark::State& state)
{
    const auto& turn = largeTurn();
    for (auto _ : state)
        for (const auto& [id, text] : turn.answers)
            if (id == 125) {
                auto clips = decodeClipListText(text);
                if (!clips) {
                    state.SkipWithError("the clip list was not read from its text");
                    return;
                }
                benchmark::DoNotOptimize(clips);
            }
}
BENCHMARK(BM_LargeTurnReadClipListText)->Unit(benchmark::kMillisecond);

void BM_LargeTurnDecodeRecords(benchmark::State& state)
{
    const auto& turn = largeTurn();
    for (auto _ : state) {
        std::vector<Track> tracks;
        std::vector<Clip> clips;
        for (std::size_t i = 0; i < turn.answers.size(); ++i) {
            if (turn.answers[i].first == 3)
                for (const auto& item : turn.parsed[i].at("track_list"))
                    tracks.push_back(trackFromPtsl(item));
            if (turn.answers[i].first == 125)
                for (const auto& item : turn.parsed[i].at("clip_list"))
                    clips.push_back(Clip::fromJson(item));
        }
        benchmark::DoNotOptimize(tracks);
        benchmark::DoNotOptimize(clips);
    }
}
BENCHMARK(BM_LargeTurnDecodeRecords)->Unit(benchmark::kMillisecond);

void BM_LargeTurnWritePayload(benchmark::State& state)
{
    const auto& turn = largeTurn();
    for (auto _ : state) {
        auto text = payloadText(turn.payload);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LargeTurnWritePayload)->Unit(benchmark::kMillisecond);

} // namespace
