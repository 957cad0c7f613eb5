// The track preset search over a preset root of 5,000 files (target: under 20 ms per search).

#include "daw/integration/TrackPresetCommandBuilder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// 25 sounds x 2 subtypes x 2 kinds, each kind folder with 20 adjective folders (a preset and an
// effects.json each) and an effects folder of 10 presets: 4,000 + 1,000 = 5,000 files.
int makeTree(const fs::path& root)
{
    // Counted as files are written and reported as the files counter, 5,000 for this tree.
    int files = 0;
    const auto write = [&files](const fs::path& file, const std::string& content) {
        // Called for every file and does nothing when the folder already exists, so each write
        // needs no check of its own.
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        ++files;
    };
    for (int s = 0; s < 25; ++s) {
        const auto sound = "Sound " + std::to_string(s);
        for (const std::string subtype : {"Soft", "Hard"}) {
            for (const std::string kind : {"VI", "Tracking"}) {
                // Family folders come from s % 5, so each of the five families holds five sounds.
                // For example, Sound 17 lands in Family 2.
                const auto kindFolder = root / ("Family " + std::to_string(s % 5)) / sound / subtype / kind;
                for (int e = 0; e < 10; ++e)
                    write(kindFolder / "effects" / ("Fx " + std::to_string(e) + ".ptxp"), "fx");
                for (int a = 0; a < 20; ++a) {
                    const auto adjective = kindFolder / ("Adjective " + std::to_string(a));
                    write(adjective / (sound + ".ptxp"), "preset");
                    // These names differ from the effect files Fx 1, Fx 4 and Fx 7 only in case.
                    write(adjective / "effects.json", R"(["Fx 1", "fx 4", "FX 7"])");
                }
            }
        }
    }
    return files;
}

void BM_TrackPresetSearch(benchmark::State& state)
{
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "Tandrel";
    const int files = makeTree(root);
    // Lower-case names, against folders named Sound 17, Hard and Adjective 13.
    const tandrel::TrackPresetDescriptor descriptor{.sound = "sound 17", .soundSubtype = "hard", .adjective = "adjective 13"};

    for (auto _ : state) {
        auto found = tandrel::TrackPresetCommandBuilder::findPresetFiles(descriptor, root, "Tracking");
        // The search should find one core preset and three effects. Anything else marks the run as
        // failed, so a wrong result is never reported as a time.
        if (!found.corePreset || found.effectPresets.size() != 3)
            state.SkipWithError("preset not found");
        benchmark::DoNotOptimize(found);
    }
    // The number of files the search ran over, reported next to the time.
    state.counters["files"] = files;
}
BENCHMARK(BM_TrackPresetSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
