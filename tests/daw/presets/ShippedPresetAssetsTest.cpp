/*
 * Installs the asset bundle shipped beside the binary and checks it against the installed folders.
 * The first test strips each prefix from the bundle keys and requires the three target folders to
 * hold exactly those files and contents. It also requires under 1 MiB in all and a
 * preset_config.json with a string version. The second walks the installed track presets and
 * checks that each core preset sits in the folder layout the preset search reads. Every effect its
 * effects.json names must exist in the kind's effects folder.
 */
#include "PresetInstallerFixture.h"

#include "core/assets/AssetBundleImpl.h"
#include "core/json/Json.h"

#include <cctype>
#include <set>

using namespace tandrel;
using namespace tandrel::test;
namespace fs = std::filesystem;

namespace {

std::string lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::shared_ptr<AssetBundleImpl> shippedAssets()
{
    return std::make_shared<AssetBundleImpl>(binDir() + "/assets");
}

bool isEffectsFolder(const fs::path& folder)
{
    return lower(folder.filename().string()) == "effects";
}

// The file of that name in a folder, letter case aside, as the preset search finds it.
std::optional<fs::path> findIgnoringCase(const fs::path& folder, const std::string& fileName)
{
    // Looks only at direct entries of the folder and returns the first regular file whose name
    // matches case-insensitively; no match gives nullopt.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && lower(entry.path().filename().string()) == lower(fileName))
            return entry.path();
    }
    return std::nullopt;
}

} // namespace

TEST_F(PresetInstallerTest, ShippedPackageInstallsEveryAsset)
{
    const auto assets = shippedAssets();
    ASSERT_TRUE(install(assets));

    std::size_t total = 0;
    for (const auto& [prefix, folder] : {std::pair{trackPrefix, folders_.trackPresets},
                                         std::pair{pluginPrefix, folders_.pluginSettings},
                                         std::pair{templatePrefix, folders_.sessionTemplates}}) {
        std::map<std::string, std::string> expected;
        for (const auto& key : assets->keys()) {
            if (key.starts_with(prefix)) {
                const auto bytes = assets->loadBytes(key);
                // A key of prefix plus "a/b.ptxp" is expected at "a/b.ptxp", the same form
                // filesBelow produces.
                expected[key.substr(prefix.size())] = bytes.toStdString();
                total += static_cast<std::size_t>(bytes.size());
            }
        }
        // Each of the three prefixes must contribute at least one asset, or the comparison below
        // would pass on two empty maps.
        EXPECT_FALSE(expected.empty()) << prefix;
        EXPECT_EQ(filesBelow(folder), expected) << prefix;
    }
    // 1024 × 1024 bytes is 1 MiB, summed over the assets of all three prefixes.
    EXPECT_LT(total, 1024u * 1024u);

    const auto config = json::parse(readTextFile(folders_.trackPresets / "preset_config.json"));
    ASSERT_TRUE(config.is_object());
    EXPECT_TRUE(config.contains("version") && config["version"].is_string());
}

// The layout the track preset search reads: any folders, then sound / [subtype] / kind /
// adjective / sound.ptxp, effects.json beside it naming files of kind/effects.
TEST_F(PresetInstallerTest, ShippedTrackPresetsHaveTheSearchLayout)
{
    ASSERT_TRUE(install(shippedAssets()));
    const auto root = folders_.trackPresets;

    int cores = 0, withSubtype = 0, withoutSubtype = 0, instrument = 0, tracking = 0, effects = 0;
    int caseDiffers = 0;
    std::set<std::string> kinds;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Skips presets inside any folder named effects, whatever its case, so only core presets
        // are counted.
        if (!entry.is_regular_file() || entry.path().extension() != ".ptxp" || isEffectsFolder(entry.path().parent_path()))
            continue;
        ++cores;
        const auto file = entry.path();
        const auto adjectiveFolder = file.parent_path();
        const auto kindFolder = adjectiveFolder.parent_path();
        const auto kind = lower(kindFolder.filename().string());
        ASSERT_TRUE(kind == "vi" || kind == "tracking") << file;
        (kind == "vi" ? instrument : tracking)++;

        const auto sound = lower(file.stem().string());
        // For example, Keys/VI/Bright/Keys.ptxp has the sound folder right above the kind folder,
        // while Guitar/Electric/Tracking/Clean/Guitar.ptxp has a subtype folder between them.
        const auto above = kindFolder.parent_path();
        if (lower(above.filename().string()) == sound) {
            ++withoutSubtype;
            // Counts names that match only when case is ignored; the final check requires at least
            // one, so the shipped set really exercises case-insensitive lookup.
            caseDiffers += above.filename().string() != file.stem().string();
        } else {
            ASSERT_EQ(lower(above.parent_path().filename().string()), sound) << file;
            ++withSubtype;
            caseDiffers += above.parent_path().filename().string() != file.stem().string();
        }

        // effects.json lies in the adjective folder, but the files it names lie in the kind
        // folder's effects folder.
        const auto list = json::parse(readTextFile(adjectiveFolder / "effects.json"));
        ASSERT_TRUE(list.is_array()) << file;
        ASSERT_TRUE(fs::is_directory(kindFolder / "effects")) << file;
        for (const auto& name : list) {
            ASSERT_TRUE(name.is_string()) << file;
            const auto effect = findIgnoringCase(kindFolder / "effects", name.get<std::string>() + ".ptxp");
            ASSERT_TRUE(effect) << name << " for " << file;
            caseDiffers += effect->stem().string() != name.get<std::string>();
            ++effects;
        }
    }
    EXPECT_GE(cores, 5);
    EXPECT_GT(withSubtype, 0);
    EXPECT_GT(withoutSubtype, 0);
    EXPECT_GT(instrument, 0);
    EXPECT_GT(tracking, 0);
    EXPECT_GT(effects, 0);
    EXPECT_GT(caseDiffers, 0);
}
