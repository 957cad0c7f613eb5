// The two track preset rows: the factory reads the request and the builder makes the composite.

#include "daw/integration/CommandFactory.h"

#include "daw/commands/Command.h"
#include "daw/fakes/RecordingDAWFacade.h"

#include "core/paths/AppPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

// A Documents folder of our own with one core preset: Female Vocal / Tracking / warm.
class CommandFactoryPresetTest : public testing::Test {
protected:
    // Builds Documents/Pro Tools/Track Presets/Tandrel/Female Vocal/Tracking/warm/Female
    // Vocal.ptxp: sound folder, then "Tracking", then adjective, with no subtype folder in
    // between. The Documents override makes the factory look here rather than in the real user
    // folder.
    void SetUp() override
    {
        const fs::path documents = fs::path(m_dir.path().toStdString()) / "Documents";
        const auto root = documents / "Pro Tools" / "Track Presets" / "Tandrel";
        const auto adjective = root / "Female Vocal" / "Tracking" / "warm";
        fs::create_directories(adjective);
        std::ofstream(adjective / "Female Vocal.ptxp") << "preset";
        AppPaths::setOverrides({.documents = documents.string()});
    }
    // The overrides are process-wide, so they are cleared before m_dir deletes the folder they
    // point at, and other tests never see it.
    void TearDown() override { AppPaths::clearOverrides(); }

    // Runs the factory coroutine to completion with the fixture's recording facade, so tests can
    // inspect the facade's calls afterwards.
    std::unique_ptr<CommandBase> build(Json data)
    {
        return run(CommandFactory::createCommand(std::move(data), facade));
    }

    // Declared before facade; QTemporaryDir removes the folder when the fixture is destroyed.
    QTemporaryDir m_dir;
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
};

// Type "Audio" and format "Stereo" come out lower case, and a preset without soundSubtype gets an
// empty one in the descriptor; create sets isCreateNewTrack to true.
TEST_F(CommandFactoryPresetTest, CreateAsksForANewTrackWithAnEmptySubtype)
{
    auto command = build(Json{{"operationType", "track"},
                              {"action", "create"},
                              {"preset", {{"sound", "Female Vocal"}, {"adjective", "warm"}}},
                              {"name", "Vox"},
                              {"type", "Audio"},
                              {"format", "Stereo"},
                              {"timebase", "barsBeats"}});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->className(), "TrackPresetCommand");
    EXPECT_EQ(command->arguments(),
              (Json{{"trackName", "Vox"},
                    {"trackType", "audio"},
                    {"trackFormat", "stereo"},
                    {"trackTimebase", "barsBeats"},
                    {"presetDescriptor", {{"sound", "Female Vocal"}, {"soundSubtype", ""}, {"adjective", "warm"}}},
                    {"isCreateNewTrack", true}}))
        << command->arguments().dump();
}

// Missing format and timebase become the text "unknown", not absent keys, and a given subtype
// passes through unchanged.
TEST_F(CommandFactoryPresetTest, CreateWithoutFormatOrTimebaseLeavesThemUnknown)
{
    auto command = build(Json{{"operationType", "track"},
                              {"action", "create"},
                              {"preset", {{"sound", "Female Vocal"}, {"soundSubtype", "soft"}, {"adjective", "warm"}}},
                              {"name", "Vox"},
                              {"type", "audio"}});
    ASSERT_TRUE(command);
    const auto arguments = command->arguments();
    EXPECT_EQ(arguments.at("trackFormat"), "unknown");
    EXPECT_EQ(arguments.at("trackTimebase"), "unknown");
    EXPECT_EQ(arguments.at("presetDescriptor").at("soundSubtype"), "soft");
}

// When both "preset" and "updateType" name a preset, the "preset" map wins: Female Vocal/warm, not
// Bass/dark. The update descriptor has no soundSubtype key, unlike the create one.
TEST_F(CommandFactoryPresetTest, UpdateReadsThePresetMapFirst)
{
    auto command = build(Json{{"operationType", "track"},
                              {"action", "update"},
                              {"preset", {{"sound", "Female Vocal"}, {"adjective", "warm"}}},
                              {"updateType",
                               {{"trackUpdateAction", "preset"}, {"sound", "Bass"}, {"adjective", "dark"}}},
                              {"name", "Vox"},
                              {"type", "audio"}});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments().at("presetDescriptor"),
              (Json{{"sound", "Female Vocal"}, {"adjective", "warm"}}));
    EXPECT_EQ(command->arguments().at("isCreateNewTrack"), false);
}

// With a null "preset" the descriptor comes from updateType's sound and adjective; its
// trackUpdateAction is not copied in.
TEST_F(CommandFactoryPresetTest, UpdateReadsUpdateTypeWhenThePresetIsNull)
{
    auto command = build(Json{{"operationType", "track"},
                              {"action", "update"},
                              {"preset", nullptr},
                              {"updateType",
                               {{"trackUpdateAction", "preset"}, {"sound", "Female Vocal"}, {"adjective", "warm"}}},
                              {"name", "Vox"},
                              {"type", "audio"}});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments().at("presetDescriptor"), (Json{{"sound", "Female Vocal"}, {"adjective", "warm"}}));
}

// The backend's operations carry each preset part as a record of its own; its "value" is the text.
TEST_F(CommandFactoryPresetTest, PresetPartsMayComeAsTheBackendsRecords)
{
    // Builds one backend record, e.g. {"trackUpdateAction":"sound","value":"Female Vocal"}.
    const auto part = [](const char* what, Json value) { return Json{{"trackUpdateAction", what}, {"value", value}}; };
    const Json records{{"trackUpdateAction", "preset"},
                       {"sound", part("sound", "Female Vocal")},
                       {"soundSubtype", part("soundSubtype", "soft")},
                       {"adjective", part("adjective", "warm")}};
    const Json expected{{"sound", "Female Vocal"}, {"soundSubtype", "soft"}, {"adjective", "warm"}};
    // The soft variant of the fixture's preset, so the update rows have a preset to load.
    const auto soft = fs::path(m_dir.path().toStdString()) / "Documents" / "Pro Tools" / "Track Presets" / "Tandrel"
                      / "Female Vocal" / "soft" / "Tracking" / "warm";
    // With a subtype, its folder sits between the sound and "Tracking": Female
    // Vocal/soft/Tracking/warm.
    fs::create_directories(soft);
    std::ofstream(soft / "Female Vocal.ptxp") << "preset";
    struct Case {
        const char* name;
        Json data;
        bool creates;
    };
    // The three routes are records as "preset" on create, records as "preset" on update
    // (updateType then holds only the action), and records as "updateType" with a null preset; all
    // must flatten to the same descriptor.
    const Case cases[] = {
        {"create", {{"operationType", "track"}, {"action", "create"}, {"preset", records}, {"name", "Vox"},
                    {"type", "AudioTrack"}}, true},
        {"update from preset", {{"operationType", "track"}, {"action", "update"}, {"preset", records},
                                {"updateType", {{"trackUpdateAction", "preset"}}}, {"name", "Vox"},
                                {"type", "AudioTrack"}}, false},
        {"update from updateType", {{"operationType", "track"}, {"action", "update"}, {"preset", nullptr},
                                    {"updateType", records}, {"name", "Vox"}, {"type", "AudioTrack"}}, false},
    };
    for (const auto& c : cases) {
        // All cases share one test body, so the trace labels each failure with its case name.
        SCOPED_TRACE(c.name);
        auto command = build(c.data);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->arguments().at("presetDescriptor"), expected);
        EXPECT_EQ(command->arguments().at("isCreateNewTrack"), c.creates);
    }

    // A record whose value is no text is refused like any other wrong member.
    Json wrong = records;
    // A number where text is expected, so building must throw.
    wrong["sound"] = part("sound", 3);
    EXPECT_ANY_THROW(build(Json{{"operationType", "track"}, {"action", "create"}, {"preset", wrong}, {"name", "Vox"},
                                {"type", "audio"}}));
}

TEST_F(CommandFactoryPresetTest, AnUpdateToAPresetThatIsNotThereFailsNamingIt)
{
    // No preset of that sound and no new track: a command all the same, whose run says why nothing
    // happened instead of reporting a preset loaded.
    auto command = build(Json{{"operationType", "track"},
                              {"action", "update"},
                              {"updateType",
                               {{"trackUpdateAction", "preset"}, {"sound", "Tuba"}, {"adjective", "warm"}}},
                              {"name", "Vox"},
                              {"type", "audio"}});
    ASSERT_TRUE(command);
    const auto result = run(command->executeAsJson());
    EXPECT_FALSE(result.isSuccess());
    // The path is sound/subtype/Tracking/adjective; the missing subtype leaves an empty segment,
    // hence "Tuba//Tracking/warm".
    EXPECT_EQ(result.error(), "No track preset found for Tuba//Tracking/warm");
}

// Building a preset command reads the track list once and makes no call that changes the session.
TEST_F(CommandFactoryPresetTest, BuildingReadsTheTracksButChangesNothing)
{
    build(Json{{"operationType", "track"},
               {"action", "create"},
               {"preset", {{"sound", "Female Vocal"}, {"adjective", "warm"}}},
               {"name", "Vox"},
               {"type", "audio"}});
    EXPECT_EQ(facade->operations(), std::vector<std::string>{"getTracks"});
}

// An updateType without an adjective is refused with FormatError before getTracks is called, so
// the facade records no calls at all.
TEST_F(CommandFactoryPresetTest, ABadRequestFailsBeforeTheSessionIsRead)
{
    EXPECT_THROW(build(Json{{"operationType", "track"},
                            {"action", "update"},
                            {"updateType", {{"trackUpdateAction", "preset"}, {"sound", "Female Vocal"}}},
                            {"name", "Vox"},
                            {"type", "audio"}}),
                 FormatError);
    EXPECT_TRUE(facade->calls().empty());
}

} // namespace
} // namespace tandrel::test
