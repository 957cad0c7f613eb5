// Track conversions, attribute readers, the suffix rules, number texts, the plug-in table and the
// edit converters.

#include "protools/facade/ProToolsPluginPaths.h"
#include "protools/facade/ProToolsTrackUtils.h"
#include "protools/facade/PtslEditModeConverter.h"
#include "protools/facade/PtslEditToolConverter.h"
#include "protools/facade/ScriptArguments.h"

#include "support/LogCapture.h"
#include "core/paths/AppPaths.h"
#include "daw/presets/PresetFolders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

namespace tandrel::test {
namespace {

TEST(TrackConversions, ScriptWordsAndPtslTypes)
{
    // Each row holds the expected script word and whether producing it logs, then the expected
    // PTSL type and whether that conversion logs.
    struct Case {
        TrackType type;
        std::string word;
        bool wordLogged;
        ptsl::TrackType ptsl;
        bool ptslLogged;
    };
    using P = ptsl::TrackType;
    // The rows show that the two fallbacks differ. Group, master and folder log on the script side
    // but still yield a lowercase word, and they map without a log on the PTSL side. RoutingFolder
    // and unknown log on both sides and fall back to TT_Audio.
    const std::vector<Case> cases = {
        {TrackType::audio, "Audio", false, P::TT_Audio, false},
        {TrackType::midi, "MIDI Track", false, P::TT_Midi, false},
        {TrackType::aux, "Aux Track", false, P::TT_Aux, false},
        {TrackType::instrument, "Inst Track", false, P::TT_Instrument, false},
        {TrackType::group, "group", true, P::TT_RoutingFolder, false},
        {TrackType::master, "master", true, P::TT_Master, false},
        {TrackType::folder, "folder", true, P::TT_BasicFolder, false},
        {TrackType::routingFolder, "routingFolder", true, P::TT_Audio, true},
        {TrackType::unknown, "unknown", true, P::TT_Audio, true},
    };
    for (const auto& c : cases) {
        // Failures are labelled with enumName, while the expected log texts are built from
        // enumText; the two can differ, as the "Routing Folder" log text in the request body tests
        // shows.
        SCOPED_TRACE(std::string(enumName(c.type)));
        {
            // Each call gets its own capture, so the script conversion's log cannot satisfy or
            // spoil the check on the PTSL conversion.
            LogCapture log;
            EXPECT_EQ(scriptTrackType(c.type), c.word);
            EXPECT_EQ(log.contains("Unknown track type: " + std::string(enumText(c.type))), c.wordLogged);
        }
        {
            LogCapture log;
            EXPECT_EQ(toPtslTrackType(c.type), c.ptsl);
            EXPECT_EQ(log.contains("Unknown track type: " + std::string(enumText(c.type)) + ", defaulting to audio"),
                      c.ptslLogged);
        }
    }
}

TEST(TrackConversions, ListedTypesFormatsAndTimebases)
{
    // Matching is exact and case-sensitive, so "tt_audio" is unknown. TT_Master is also unknown on
    // this inbound path, even though toPtslTrackType produces it for master, and an absent name is
    // unknown as well.
    const std::vector<std::pair<std::optional<std::string>, TrackType>> types = {
        {"TT_Audio", TrackType::audio},       {"TT_Midi", TrackType::midi},
        {"TT_Instrument", TrackType::instrument}, {"TT_Aux", TrackType::aux},
        {"TT_BasicFolder", TrackType::folder}, {"TT_RoutingFolder", TrackType::routingFolder},
        {"TT_Master", TrackType::unknown},    {"tt_audio", TrackType::unknown},
        {std::nullopt, TrackType::unknown},
    };
    for (const auto& [name, type] : types) {
        LogCapture log;
        // value_or("null") gives the absent row a readable failure label.
        EXPECT_EQ(convertFromPTSLTrackType(name), type) << name.value_or("null");
        // The log is expected exactly for the unknown rows; the absent name logs as "Unknown track
        // type: null".
        EXPECT_EQ(log.contains("Unknown track type: " + name.value_or("null")), type == TrackType::unknown);
    }

    EXPECT_EQ(fromPtslTrackFormat("TF_Mono"), TrackFormat::mono);
    EXPECT_EQ(fromPtslTrackFormat("TF_Stereo"), TrackFormat::stereo);
    {
        LogCapture log;
        // A format name outside the mono/stereo pair returns unknown and names itself in the log.
        EXPECT_EQ(fromPtslTrackFormat("TF_LCR"), TrackFormat::unknown);
        EXPECT_TRUE(log.contains("Unknown track format: TF_LCR"));
    }
    EXPECT_EQ(fromPtslTrackTimeBase("TTB_Ticks"), Timebase::ticks);
    EXPECT_EQ(fromPtslTrackTimeBase("TTB_Samples"), Timebase::samples);
    // TTB_None does not map to Timebase::none; it lands on unknown.
    EXPECT_EQ(fromPtslTrackTimeBase("TTB_None"), Timebase::unknown);
    // These check names only: TF_None and TF_7_1_2 are accepted, while an unlisted TF_ name or the
    // bare domain word "Mono" is refused.
    EXPECT_TRUE(isPtslTrackFormatName("TF_None"));
    EXPECT_TRUE(isPtslTrackFormatName("TF_7_1_2"));
    EXPECT_FALSE(isPtslTrackFormatName("TF_Banana"));
    EXPECT_FALSE(isPtslTrackFormatName("Mono"));
    // The domain spelling "ticks" is refused, since only PTSL-style names count.
    EXPECT_FALSE(isPtslTrackTimebaseName("ticks"));

    {
        LogCapture log;
        // An unknown format falls back to mono and logs its enum text "Unknown".
        EXPECT_EQ(toPtslTrackFormat(TrackFormat::unknown), ptsl::TrackFormat::TF_Mono);
        EXPECT_TRUE(log.contains("Unknown track format: Unknown, defaulting to mono"));
    }
    EXPECT_EQ(toPtslTrackFormat(TrackFormat::stereo), ptsl::TrackFormat::TF_Stereo);
    {
        LogCapture log;
        // BarsBeats has no PTSL timebase here, so it falls back to ticks, and the log shows the
        // display text "Bars/Beats".
        EXPECT_EQ(toPtslTrackTimeBase(Timebase::barsBeats), ptsl::TrackTimebase::TTB_Ticks);
        EXPECT_TRUE(log.contains("Unknown track timebase: Bars/Beats, defaulting to ticks"));
    }
    EXPECT_EQ(toPtslTrackTimeBase(Timebase::samples), ptsl::TrackTimebase::TTB_Samples);
}

// Both readers take a pointer that may be null and read the same values with different rules.
TEST(TrackConversions, AttributeReaders)
{
    struct Case {
        std::optional<Json> value;
        bool asBool;
        bool asState;
    };
    // toBool accepts JSON true or the string "true" in any of the cases shown ("TRUE", "True").
    // The state reader accepts JSON true, exactly "true", or exactly "SetExplicitly". Numbers,
    // JSON null, arrays and an absent value give false in both.
    const std::vector<Case> cases = {
        {std::nullopt, false, false},      {Json(true), true, true},         {Json(false), false, false},
        {Json("true"), true, true},        {Json("TRUE"), true, false},      {Json("True"), true, false},
        {Json("SetExplicitly"), false, true}, {Json("SetImplicitly"), false, false}, {Json("None"), false, false},
        {Json("setexplicitly"), false, false}, {Json(1), false, false},      {Json(nullptr), false, false},
        {Json::array({true}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value->dump() : "absent");
        // The absent case reaches the readers as a null pointer, which is distinct from the JSON
        // null row; both give false.
        const Json* value = c.value ? &*c.value : nullptr;
        EXPECT_EQ(toBool(value), c.asBool);
        EXPECT_EQ(boolFromTrackAttributeState(value), c.asState);
    }
}

// The base is taken as literal text, so characters such as ".", "+", "*", "[" or "^$|\\d" match
// only themselves.
TEST(TrackNames, MatchingAndSuffixIndexTakeTheBaseLiterally)
{
    struct Case {
        std::string name;
        std::string base;
        bool matches;
        std::int64_t index;
    };
    // A match is either the base alone (index 0) or the base, one space and a parenthesised digit
    // run. For example, "Vocal (2) (3)" against base "Vocal (2)" gives 3. A missing or doubled
    // space, empty, signed or mixed contents, a case change, or text before the base all fail with
    // 0. A digit run too large for int64 still matches but gives 0, and "(007)" reads as 7.
    const std::vector<Case> cases = {
        {"Vocal", "Vocal", true, 0},
        {"Vocal (2)", "Vocal", true, 2},
        {"Vocal (10)", "Vocal", true, 10},
        {"Vocal (2) (3)", "Vocal", false, 0},
        {"Vocal (2) (3)", "Vocal (2)", true, 3},
        {"Vocal(2)", "Vocal", false, 0},
        {"Vocal  (2)", "Vocal", false, 0},
        {"Vocal ()", "Vocal", false, 0},
        {"Vocal (-2)", "Vocal", false, 0},
        {"Vocal (2a)", "Vocal", false, 0},
        {"vocal (2)", "Vocal", false, 0},
        {"Lead Vocal (2)", "Vocal", false, 0},
        {"Bass (DI) (3)", "Bass (DI)", true, 3},
        {"Bass (DI)2", "Bass (DI)", false, 0},
        {"Bass XDIX", "Bass (DI)", false, 0},
        {"a.b (4)", "a.b", true, 4},
        {"axb (4)", "a.b", false, 0},
        {"C++ [x]* (7)", "C++ [x]*", true, 7},
        {"C [x] (7)", "C++ [x]*", false, 0},
        {"^$|\\d (1)", "^$|\\d", true, 1},
        {"Pad (99999999999999999999)", "Pad", true, 0},
        {"Pad (007)", "Pad", true, 7},
        {"", "", true, 0},
    };
    // Both functions run on the same rows, so they must agree on what counts as a match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.base);
        EXPECT_EQ(isMatchingTrack(c.name, c.base), c.matches);
        EXPECT_EQ(trackSuffixIndex(c.name, c.base), c.index);
    }
}

TEST(TrackPresets, ThePresetRootIsTheInstalledOne)
{
    QTemporaryDir documents;
    // Overrides are process-wide; the root is then built from the overridden documents folder plus
    // the fixed subpath.
    AppPaths::setOverrides({.documents = documents.path().toStdString()});
    EXPECT_EQ(getYoxPresetRoot(), documents.path().toStdString() + "/Pro Tools/Track Presets/Tandrel");
    // The facade and PresetFolders must produce the same root.
    EXPECT_EQ(getYoxPresetRoot(), PresetFolders::presetRoot());
    AppPaths::setOverrides({.documents = std::string("relative/Documents")});
    // A relative documents folder is refused with StateError instead of yielding a relative root.
    EXPECT_THROW(getYoxPresetRoot(), StateError);
    // The overrides are cleared so later tests see the default paths again.
    AppPaths::clearOverrides();
}

TEST(ScriptArguments, RealNumbersAlwaysCarryADecimal)
{
    // Values are written with no exponent and always with a fractional part. So 1e21 comes out in
    // full with ".0", 1e-7 as seven decimals, negative zero keeps its sign as "-0.0", and 0.1
    // stays "0.1".
    const std::vector<std::pair<double, std::string>> cases = {
        {-6, "-6.0"},  {0, "0.0"},   {-0.0, "-0.0"}, {12, "12.0"}, {0.25, "0.25"},
        {-6.5, "-6.5"}, {0.1, "0.1"}, {1e-7, "0.0000001"}, {1e21, "1000000000000000000000.0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(scriptRealNumber(value), text);
    EXPECT_EQ(scriptBool(true), "true");
    EXPECT_EQ(scriptBool(false), "false");
}

TEST(PluginTable, EveryCategoryHasItsPlugin)
{
    // Instrument and sampler share one path, so the mapping from category to path is not
    // one-to-one.
    const std::vector<std::pair<PluginCategory, std::string>> rows = {
        {PluginCategory::reverb, "Reverb > D-Verb"},
        {PluginCategory::delay, "Delay > Mod Delay III"},
        {PluginCategory::eq, "EQ > EQ3 7-Band"},
        {PluginCategory::compressor, "Dynamics > Dyn3 Compressor/Limiter"},
        {PluginCategory::deesser, "Dynamics > Dyn3 De-Esser"},
        {PluginCategory::expanderGate, "Dynamics > Dyn3 Expander/Gate"},
        {PluginCategory::pitch, "Pitch Shift > Pitch II"},
        {PluginCategory::channelStrip, "Dynamics > Channel Strip"},
        {PluginCategory::instrument, "Instrument > Xpand!2"},
        {PluginCategory::distortion, "Harmonic > Lo-Fi"},
        {PluginCategory::click, "Instrument > Click"},
        {PluginCategory::sampler, "Instrument > Xpand!2"},
    };
    // Sizing the table against the enum makes a new category without a row fail here.
    ASSERT_EQ(rows.size(), enumValues<PluginCategory>().size());
    for (const auto& [category, path] : rows)
        EXPECT_EQ(ProToolsPluginPaths::pluginPath(category), path);
    // Joining no segments gives an empty string; otherwise the segments are separated by " > ".
    EXPECT_EQ(ProToolsPluginPaths::joinPathSegments({}), "");
    EXPECT_EQ(ProToolsPluginPaths::joinPathSegments({"A", "B", "C"}), "A > B > C");
}

// Inbound, many PTSL values collapse onto one domain value. Outbound, each domain value must pick
// a PTSL value that maps back to itself.
TEST(EditConverters, EveryProToolsValueHasADomainValue)
{
    using M = ptsl::EditMode;
    // Unknown and all six snap-to-grid modes fall back to slip, while both grid variants become
    // grid.
    const std::vector<std::pair<M, EditMode>> modes = {
        {M::EMO_Unknown, EditMode::slip},
        {M::EMO_Shuffle, EditMode::shuffle},
        {M::EMO_Slip, EditMode::slip},
        {M::EMO_Spot, EditMode::spot},
        {M::EMO_GridAbsolute, EditMode::grid},
        {M::EMO_GridRelative, EditMode::grid},
        {M::EMO_ShuffleSnapToGridAbsolute, EditMode::slip},
        {M::EMO_SlipSnapToGridAbsolute, EditMode::slip},
        {M::EMO_SpotSnapToGridAbsolute, EditMode::slip},
        {M::EMO_ShuffleSnapToGridRelative, EditMode::slip},
        {M::EMO_SlipSnapToGridRelative, EditMode::slip},
        {M::EMO_SpotSnapToGridRelative, EditMode::slip},
    };
    // Checked against the PTSL enum size so that every PTSL value needs a row.
    ASSERT_EQ(modes.size(), enumValues<M>().size());
    for (const auto& [ptslMode, mode] : modes)
        EXPECT_EQ(PtslEditModeConverter::fromPtsl(ptslMode), mode) << enumName(ptslMode);

    using T = ptsl::EditTool;
    // ET_Unknown falls back to selector, and each family of zoom, trim, grabber and pencil
    // variants collapses onto one domain tool.
    const std::vector<std::pair<T, EditTool>> tools = {
        {T::ET_Unknown, EditTool::selector},      {T::ET_ZoomNormal, EditTool::zoomer},
        {T::ET_ZoomSingle, EditTool::zoomer},     {T::ET_TrimStandard, EditTool::trim},
        {T::ET_TrimTce, EditTool::trim},          {T::ET_TrimScrub, EditTool::trim},
        {T::ET_TrimLoop, EditTool::trim},         {T::ET_Selector, EditTool::selector},
        {T::ET_GrabberTime, EditTool::grabber},   {T::ET_GrabberSeparation, EditTool::grabber},
        {T::ET_GrabberObject, EditTool::grabber}, {T::ET_SmartTool, EditTool::smart},
        {T::ET_Scrubber, EditTool::scrubber},     {T::ET_PencilFreeHand, EditTool::pencil},
        {T::ET_PencilLine, EditTool::pencil},     {T::ET_PencilTriangle, EditTool::pencil},
        {T::ET_PencilSquare, EditTool::pencil},   {T::ET_PencilRandom, EditTool::pencil},
        {T::ET_PencilParabolic, EditTool::pencil}, {T::ET_PencilSCurve, EditTool::pencil},
    };
    ASSERT_EQ(tools.size(), enumValues<T>().size());
    for (const auto& [ptslTool, tool] : tools)
        EXPECT_EQ(PtslEditToolConverter::fromPtsl(ptslTool), tool) << enumName(ptslTool);

    // Going out, every domain value comes back as itself.
    for (const auto mode : enumValues<EditMode>())
        EXPECT_EQ(PtslEditModeConverter::fromPtsl(PtslEditModeConverter::toPtsl(mode)), mode);
    // The tool round trip mirrors the mode round trip above.
    for (const auto tool : enumValues<EditTool>())
        EXPECT_EQ(PtslEditToolConverter::fromPtsl(PtslEditToolConverter::toPtsl(tool)), tool);
    // Grid goes out as the absolute variant and pencil as free hand; these are the outbound
    // choices that satisfy the round trips.
    EXPECT_EQ(PtslEditModeConverter::toPtsl(EditMode::grid), M::EMO_GridAbsolute);
    EXPECT_EQ(PtslEditToolConverter::toPtsl(EditTool::pencil), T::ET_PencilFreeHand);
}

} // namespace
} // namespace tandrel::test
