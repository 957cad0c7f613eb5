/*
 * Checks how TrackPresetCommandBuilder finds preset files for a descriptor. The core preset sits
 * under sound, optional subtype, kind folder ("Tracking" for audio, "VI" for instruments) and
 * adjective. The effect presets are those named in an effects.json beside the adjective folders.
 * Parameterized cases run over the standard tree and compare presetReference strings and logged
 * lines. Another test runs over the folders in the program's assets, and the rest cover an absent
 * root, unlistable folders and findFileCaseInsensitive.
 */
#include "TrackPresetTree.h"

#include "daw/integration/TrackPresetCommandBuilder.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace tandrel {
namespace {

using test::TrackPresetTree;

struct SearchCase {
    std::string name;
    TrackPresetDescriptor descriptor;
    TrackType type;
    std::optional<std::string> core;  // as handed to Pro Tools
    std::vector<std::string> effects; // the same
    std::string logged;               // a line the search must log ("" for none checked)
};

void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrackPresetSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TrackPresetSearchTest, FindsCoreAndEffectPresets)
{
    const auto& c = GetParam();
    TrackPresetTree tree;
    tree.addStandardPresets();
    test::LogCapture log;

    // presetKind gives the kind folder name, which also shows in logged requests, e.g.
    // "Piano//Tracking/Bright" for an audio track.
    const auto kind = TrackPresetCommandBuilder::presetKind(c.type);
    const auto files = test::run(TrackPresetCommandBuilder::getPresetFiles(c.descriptor, tree.root(), kind));

    std::optional<std::string> core;
    // A reference is the file's path from the root's parent without its extension, so each one
    // starts with the root folder's own name.
    if (files.corePreset)
        core = TrackPresetCommandBuilder::presetReference(*files.corePreset, tree.root());
    std::vector<std::string> effects;
    for (const auto& file : files.effectPresets)
        effects.push_back(TrackPresetCommandBuilder::presetReference(file, tree.root()));
    EXPECT_EQ(core, c.core);
    EXPECT_EQ(effects, c.effects);
    // An empty logged string means the case checks no log line.
    if (!c.logged.empty()) {
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

// Names match folder names whatever their case, and an empty subtype counts as none. The kind
// folder must match the track type, and a sound matches only whole folder names. Without
// effects.json, no effects are found and a line is logged. A named effect file that is absent is
// logged and skipped while the others are kept. An unreadable effects.json, or one with non-text
// entries, yields no effects.
const SearchCase kSearchCases[] = {
    {"SubtypeAndEffectsInOtherCase",
     {"Female Vocal", "soft", "Warmer"},
     TrackType::audio,
     "Tandrel/Vocals/Female Vocal/soft/Tracking/Warmer/Female Vocal",
     {"Tandrel/Vocals/Female Vocal/soft/Tracking/effects/plate verb",
      "Tandrel/Vocals/Female Vocal/soft/Tracking/effects/Slap Delay"},
     ""},
    {"RequestInOtherCase",
     {"FEMALE VOCAL", "SOFT", "warmer"},
     TrackType::audio,
     "Tandrel/Vocals/Female Vocal/soft/Tracking/Warmer/Female Vocal",
     {"Tandrel/Vocals/Female Vocal/soft/Tracking/effects/plate verb",
      "Tandrel/Vocals/Female Vocal/soft/Tracking/effects/Slap Delay"},
     ""},
    {"NoSubtypeMixedCaseTree",
     {"Piano", std::nullopt, "bright"},
     TrackType::instrument,
     "Tandrel/KEYS/piano/vi/BRIGHT/PIANO",
     {"Tandrel/KEYS/piano/vi/EFFECTS/room"},
     ""},
    {"EmptySubtypeIsNoSubtype",
     {"Piano", "", "Bright"},
     TrackType::instrument,
     "Tandrel/KEYS/piano/vi/BRIGHT/PIANO",
     {"Tandrel/KEYS/piano/vi/EFFECTS/room"},
     ""},
    {"InstrumentTypeDoesNotFindTrackingPresets",
     {"Female Vocal", "soft", "Warmer"},
     TrackType::instrument,
     std::nullopt,
     {},
     "No core preset found for Female Vocal/soft/VI/Warmer"},
    {"AudioTypeDoesNotFindViPresets",
     {"Piano", std::nullopt, "Bright"},
     TrackType::audio,
     std::nullopt,
     {},
     "No core preset found for Piano//Tracking/Bright"},
    {"WithoutEffectsJson",
     {"Organ", std::nullopt, "Dirty"},
     TrackType::instrument,
     "Tandrel/Keys/Organ/VI/Dirty/Organ",
     {},
     "Effects folder or JSON file not found"},
    {"EffectsJsonNamesMissingFile",
     {"Synth Bass", std::nullopt, "Deep"},
     TrackType::instrument,
     "Tandrel/Bass/Synth Bass/VI/Deep/Synth Bass",
     {"Tandrel/Bass/Synth Bass/VI/effects/Chorus"},
     "Effect preset not found: Missing Fx.ptxp"},
    {"InvalidEffectsJson",
     {"Kit", std::nullopt, "Punchy"},
     TrackType::audio,
     "Tandrel/Drums/Kit/Tracking/Punchy/Kit",
     {},
     "Error reading effects.json: "},
    {"EffectsJsonWithNonText",
     {"Kit", std::nullopt, "Dry"},
     TrackType::audio,
     "Tandrel/Drums/Kit/Tracking/Dry/Kit",
     {},
     "Error reading effects.json: "},
    {"UnknownSound", {"Tuba", std::nullopt, "Warm"}, TrackType::audio, std::nullopt, {}, "No core preset found for Tuba"},
    {"SoundMatchesWholeFolderNamesOnly",
     {"Vocal", std::nullopt, "Warm"},
     TrackType::audio,
     std::nullopt,
     {},
     "No core preset found for Vocal//Tracking/Warm"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrackPresetSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return info.param.name; });

// The presets the program installs, asked for as the tools ask: the subtype "default" when the user
// named none. Each request the shipped folders can answer finds its core preset and its effects.
TEST(TrackPresetSearchShippedTest, TheToolsRequestsFindTheShippedPresets)
{
    // The root is the program's own preset folder in the source tree, not a built test tree.
    const fs::path root = fs::path(test::sourceDir()) / "assets/protools/track_presets/Tandrel";
    // "default" matches a folder of that name where one exists ("Synth Bass/default"). Where none
    // does, it falls back to the subtype-less path, as for "Male Vocal" and "Electric Piano".
    const struct {
        TrackPresetDescriptor descriptor;
        TrackType type;
        std::optional<std::string> core; // relative to the root's parent, without extension
        std::size_t effects;
    } cases[] = {
        {{"Male Vocal", "default", "warmer"}, TrackType::audio, "Tandrel/Vocals/male vocal/Tracking/warmer/Male vocal", 1},
        {{"Male Vocal", std::nullopt, "Warmer"}, TrackType::audio, "Tandrel/Vocals/male vocal/Tracking/warmer/Male vocal", 1},
        {{"Synth Bass", "default", "warmer"}, TrackType::instrument, "Tandrel/Bass/Synth Bass/default/VI/warmer/Synth Bass", 1},
        {{"Female Vocal", "soft", "bright"}, TrackType::audio, "Tandrel/Vocals/Female Vocal/soft/Tracking/bright/Female Vocal", 1},
        {{"Female Vocal", "aggressive", "gritty"}, TrackType::audio,
         "Tandrel/Vocals/Female Vocal/aggressive/Tracking/gritty/Female Vocal", 2},
        {{"Acoustic 12 Strings Guitar", "rhythm", "Bossa Nova"}, TrackType::audio,
         "Tandrel/Guitars/Acoustic 12 Strings Guitar/rhythm/tracking/Bossa Nova/Acoustic 12 strings Guitar", 1},
        {{"Electric Piano", "default", "lush"}, TrackType::instrument, "Tandrel/Keys/Electric Piano/VI/lush/Electric Piano", 2},
        {{"Drums", "default", "punchy"}, TrackType::audio, "Tandrel/Drums/Drums/Tracking/punchy/Drums", 1},
        // No subtype-less preset to fall back on, and none of another subtype is chosen instead.
        {{"Female Vocal", "default", "warmer"}, TrackType::audio, std::nullopt, 0},
        {{"Male Vocal", "soft", "warmer"}, TrackType::audio, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // The request text follows any failure, so a failing case can be told apart.
        const auto request = TrackPresetCommandBuilder::describe(c.descriptor, TrackPresetCommandBuilder::presetKind(c.type));
        const auto files = TrackPresetCommandBuilder::findPresetFiles(c.descriptor, root,
                                                                      TrackPresetCommandBuilder::presetKind(c.type));
        std::optional<std::string> core;
        if (files.corePreset)
            core = TrackPresetCommandBuilder::presetReference(*files.corePreset, root);
        EXPECT_EQ(core, c.core) << request;
        EXPECT_EQ(files.effectPresets.size(), c.effects) << request;
    }
}

TEST(TrackPresetSearchErrorsTest, MissingPresetRootRaises)
{
    TrackPresetTree tree;
    // An absent root throws instead of returning no presets.
    EXPECT_THROW(test::run(TrackPresetCommandBuilder::getPresetFiles({"Piano", std::nullopt, "Bright"},
                                                                     tree.root() / "absent", "VI")),
                 std::exception);
}

TEST(TrackPresetSearchErrorsTest, AnUnlistableFolderBelowTheRootDoesNotStopTheSearch)
{
    TrackPresetTree tree;
    tree.addStandardPresets();
    // Sorted before and after the presets' own folders; the too-long path stops root as well.
    const auto first = tree.addUnlistableFolder("A Private", TrackPresetTree::Unlistable::pathTooLong);
    // This unlistable folder lies inside the requested preset's own adjective folder.
    const auto inside = tree.addUnlistableFolder("KEYS/piano/vi/BRIGHT/old", TrackPresetTree::Unlistable::pathTooLong);
    test::LogCapture log;

    const auto files
        = test::run(TrackPresetCommandBuilder::getPresetFiles({"Piano", std::nullopt, "Bright"}, tree.root(), "VI"));

    // The core preset beside the unlistable folder is still found.
    ASSERT_TRUE(files.corePreset);
    EXPECT_EQ(TrackPresetCommandBuilder::presetReference(*files.corePreset, tree.root()),
              "Tandrel/KEYS/piano/vi/BRIGHT/PIANO");
    ASSERT_EQ(files.effectPresets.size(), 1u);
    EXPECT_EQ(files.effectPresets[0].filename(), "room.ptxp");
    EXPECT_TRUE(log.contains("Skipping a folder that cannot be listed: Cannot list " + first.generic_string()));
    EXPECT_TRUE(log.contains("Skipping a folder that cannot be listed: Cannot list " + inside.generic_string()));
}

TEST(TrackPresetSearchErrorsTest, FindFileCaseInsensitiveLooksInOneFolderOnly)
{
    TrackPresetTree tree;
    tree.addFile("fx/Plate.PTXP");
    tree.addFile("fx/deeper/Room.ptxp");
    tree.addFile("fx/hall.ptxp/inner.ptxp"); // a folder with a preset's name is no preset

    const auto dir = tree.root() / "fx";
    // The name matches whatever its case, and the result carries the case found on disk.
    EXPECT_EQ(test::run(TrackPresetCommandBuilder::findFileCaseInsensitive(dir, "plate.ptxp")), dir / "Plate.PTXP");
    // Room.ptxp lies in a subfolder, and only the given folder is searched.
    EXPECT_EQ(test::run(TrackPresetCommandBuilder::findFileCaseInsensitive(dir, "Room.ptxp")), std::nullopt);
    // hall.ptxp is a folder, so it is not returned.
    EXPECT_EQ(test::run(TrackPresetCommandBuilder::findFileCaseInsensitive(dir, "hall.ptxp")), std::nullopt);
}

} // namespace
} // namespace tandrel
