// A track preset's "effects.json", which names the effect presets loaded beside the core one. The
// input is the file's text. Whatever it names, only files of the kind's "effects" folder are
// taken: a name never reaches outside it.

#include "FuzzSupport.h"

#include "daw/integration/TrackPresetCommandBuilder.h"

#include <filesystem>
#include <fstream>

using namespace tandrel;
using fuzz::require;
namespace fs = std::filesystem;

namespace {

fs::path root;
fs::path effectsFolder;
fs::path effectsFile;

void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "preset";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    root = fs::path(fuzz::startQt()) / "Track Presets" / "Tandrel";
    touch(root / "Vocal" / "Tracking" / "warm" / "Vocal.ptxp");
    effectsFile = root / "Vocal" / "Tracking" / "warm" / "effects.json";
    effectsFolder = root / "Vocal" / "Tracking" / "effects";
    for (const char* name : {"Reverb.ptxp", "Delay.ptxp", "reverb plate.ptxp"})
        touch(effectsFolder / name);
    // Lookalikes outside the effects folder.
    touch(root / "Vocal" / "Tracking" / "Secret.ptxp");
    touch(root / "Secret.ptxp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(effectsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto files = TrackPresetCommandBuilder::findPresetFiles({"Vocal", std::nullopt, "warm"}, root, "Tracking");
    require(files.corePreset.has_value(), "the core preset is not found");
    for (const auto& effect : files.effectPresets)
        require(effect.parent_path() == effectsFolder, "an effect preset outside the effects folder",
                effect.string());
    return 0;
}
