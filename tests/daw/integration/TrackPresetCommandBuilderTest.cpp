/*
 * Checks that TrackPresetCommandBuilder::build turns a track request into a composite command. Its
 * children create the track, load the core preset, arm instrument tracks and create and load one
 * aux track per effect. The fixture lays out the standard preset tree in SetUp and hands one fake
 * session facade to every build. planOf flattens the children into strings so a whole plan
 * compares at once. Tests cover aux tracks already present, updating a named track, presets not
 * found, an unreadable track list and an unusable documents folder.
 */
#include "TrackPresetTree.h"

#include "daw/integration/TrackPresetCommand.h"
#include "daw/integration/TrackPresetCommandBuilder.h"

#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using test::FakeAnswer;
using test::SessionFacade;
using test::TrackPresetTree;

// A child as "ClassName {arguments}", so a whole plan compares in one line.
std::vector<std::string> planOf(const LegacyCompositeCommand& composite)
{
    std::vector<std::string> plan;
    for (const auto& child : composite.commands())
        plan.push_back(std::string(child->className()) + " " + child->arguments().dump());
    return plan;
}

class TrackPresetCommandBuilderTest : public ::testing::Test {
protected:
    // Runs before every test so that each build finds the piano, vocal and kit folders it asks
    // for.
    void SetUp() override { tree.addStandardPresets(); }

    // Format and timebase are fixed at mono and samples here, so only the name, type, descriptor
    // and create flag vary between tests.
    std::unique_ptr<LegacyCompositeCommand> build(std::string name, TrackType type, TrackPresetDescriptor descriptor,
                                                  bool create)
    {
        return test::run(TrackPresetCommandBuilder::build(facade, std::move(name), type, TrackFormat::mono,
                                                          Timebase::samples, std::move(descriptor), create));
    }

    // Removing this tree's root makes build throw, so builds take their presets from it.
    TrackPresetTree tree;
    // The fake records each operation and call, so tests can check what building asked of the
    // session.
    std::shared_ptr<SessionFacade> facade = std::make_shared<SessionFacade>();
};

TEST_F(TrackPresetCommandBuilderTest, InstrumentTrackGetsViPresetRecordEnableAndEffects)
{
    test::LogCapture log;
    const auto command = build("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true);
    ASSERT_TRUE(command);

    // The order is create, load the core preset, arm, then one create-and-load pair per effect.
    // The effect track is Aux and Stereo whatever the requested format. Its preset lies in the
    // EFFECTS folder beside the adjective folder of the core preset.
    EXPECT_EQ(planOf(*command),
              (std::vector<std::string>{
                  R"(CreateTrackCommand {"trackName":"Keys","trackType":"Instrument","format":"Mono","timebase":"Samples"})",
                  R"(LoadTrackPresetCommand {"trackName":"Keys","trackType":"instrument","presetFile":"Tandrel/KEYS/piano/vi/BRIGHT/PIANO"})",
                  R"(RecordEnableTracksCommand {"trackNames":["Keys"],"trackType":"instrument","recordEnable":true})",
                  R"(CreateTrackCommand {"trackName":"room","trackType":"Aux","format":"Stereo","timebase":"Samples"})",
                  R"(LoadTrackPresetCommand {"trackName":"room","trackType":"aux","presetFile":"Tandrel/KEYS/piano/vi/EFFECTS/room"})",
              }));
    EXPECT_EQ(command->commandType(), CommandType::trackPresetCommand);
    // The composite's arguments echo the request with lowercase enum text, and leave soundSubtype
    // out because it is nullopt.
    EXPECT_EQ(command->arguments().dump(),
              R"({"trackName":"Keys","trackType":"instrument","trackFormat":"mono","trackTimebase":"samples",)"
              R"("presetDescriptor":{"sound":"Piano","adjective":"Bright"},"isCreateNewTrack":true})");
    EXPECT_TRUE(log.contains("Building TrackPresetCommand for Piano, Bright, Instrument, Keys"));
    // The list is empty because the fresh facade holds no tracks yet.
    EXPECT_TRUE(log.contains("Track names in session: []"));
    // Building only reads the track list.
    EXPECT_EQ(facade->operations(), std::vector<std::string>{"getTracks"});
}

TEST_F(TrackPresetCommandBuilderTest, AudioTrackGetsTrackingPresetAndNoRecordEnable)
{
    const auto command = build("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true);
    ASSERT_TRUE(command);
    std::vector<std::string> classes;
    for (const auto& child : command->commands())
        classes.emplace_back(child->className());
    // An audio track is not armed, and this preset has two effects, so the plan is create and load
    // followed by two create-and-load pairs.
    EXPECT_EQ(classes, (std::vector<std::string>{"CreateTrackCommand", "LoadTrackPresetCommand", "CreateTrackCommand",
                                                 "LoadTrackPresetCommand", "CreateTrackCommand",
                                                 "LoadTrackPresetCommand"}));
}

TEST_F(TrackPresetCommandBuilderTest, ExistingEffectTrackIsNotCreatedAgain)
{
    // With "Slap Delay" already an aux track in the session, the builder plans no create or load
    // for it.
    facade->addTrack("Slap Delay", TrackType::aux);
    test::LogCapture log;
    const auto command = build("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true);
    ASSERT_TRUE(command);

    // A reference dynamic_cast throws std::bad_cast if the command is not a TrackPresetCommand,
    // which fails the test.
    const auto& composite = dynamic_cast<const TrackPresetCommand&>(*command);
    EXPECT_EQ(composite.existingAuxTrackNames(), std::vector<std::string>{"Slap Delay"});
    EXPECT_EQ(command->commands().size(), 4u); // create + load, and create + load of "plate verb"
    EXPECT_TRUE(log.contains("Aux track Slap Delay already exists. Skipping."));
    EXPECT_TRUE(log.contains("Track names in session: [Slap Delay]"));
}

TEST_F(TrackPresetCommandBuilderTest, UpdateFindsTheExistingTrackByExactName)
{
    // "lead" is added first to show that the lookup is case-sensitive and does not take it for
    // "Lead".
    facade->addTrack("lead", TrackType::audio);
    const auto& lead = facade->addTrack("Lead", TrackType::audio);
    const auto command = build("Lead", TrackType::audio, {"Kit", std::nullopt, "Punchy"}, false);
    ASSERT_TRUE(command);

    const auto& composite = dynamic_cast<const TrackPresetCommand&>(*command);
    EXPECT_EQ(composite.existingTrack(), lead);
    // An update of a found track has no create and no arm. The Kit/Punchy search yields no
    // effects, so only the load remains.
    ASSERT_EQ(command->commands().size(), 1u);
    EXPECT_EQ(command->commands()[0]->className(), "LoadTrackPresetCommand");
    EXPECT_EQ(command->arguments().at("isCreateNewTrack"), false);
}

// A preset that is not there never passes for done: the other steps run, then the command fails
// naming the request.
TEST_F(TrackPresetCommandBuilderTest, WithoutPresetTheCommandRunsItsOtherStepsAndFailsNamingThePreset)
{
    facade->addTrack("Lead", TrackType::audio);
    test::LogCapture log;
    const auto update = build("Lead", TrackType::audio, {"Tuba", std::nullopt, "Warm"}, false);
    ASSERT_TRUE(update);
    // Tuba has no preset and no track is created on an update, so the plan is empty.
    EXPECT_TRUE(update->commands().empty());
    const auto updated = test::run(update->executeAsJson());
    EXPECT_FALSE(updated.isSuccess());
    // The request reads sound/subtype/kind/adjective, and the empty subtype leaves two slashes
    // side by side.
    EXPECT_EQ(updated.error(), "No track preset found for Tuba//Tracking/Warm");

    // With create set and "default" as subtype, the create child is still planned, and "default"
    // appears as is in the message.
    const auto create = build("Tuba", TrackType::audio, {"Tuba", "default", "Warm"}, true);
    ASSERT_TRUE(create);
    EXPECT_EQ(planOf(*create).size(), 1u);
    EXPECT_EQ(create->commands()[0]->className(), "CreateTrackCommand");
    EXPECT_FALSE(dynamic_cast<const TrackPresetCommand&>(*create).existingTrack());
    const auto created = test::run(create->executeAsJson());
    EXPECT_FALSE(created.isSuccess());
    EXPECT_EQ(created.error(), "No track preset found for Tuba/default/Tracking/Warm");
    EXPECT_TRUE(facade->hasTrack("Tuba")) << "the track is made before the preset is found missing";
    EXPECT_TRUE(log.contains("No core preset found for Tuba/default/Tracking/Warm")) << log.text();

    // The sound "none" asks for no preset: the track alone, and done.
    const auto plain = build("Click", TrackType::audio, {"none", "default", "default"}, true);
    ASSERT_TRUE(plain);
    const auto made = test::run(plain->executeAsJson());
    EXPECT_TRUE(made.isSuccess()) << made.error().value_or("");
    EXPECT_TRUE(facade->hasTrack("Click"));
}

TEST_F(TrackPresetCommandBuilderTest, UnreadableTrackListStillBuilds)
{
    facade->addTrack("Lead", TrackType::audio);
    facade->addTrack("Slap Delay", TrackType::aux);
    // Makes getTracks answer with a failure while the facade still holds both tracks.
    facade->script("getTracks", FakeAnswer::failure("no session"));
    test::LogCapture log;

    const auto command = build("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, false);
    ASSERT_TRUE(command);
    const auto& composite = dynamic_cast<const TrackPresetCommand&>(*command);
    // With the list unreadable, the builder sees an empty session: no existing track and no
    // existing aux. The update therefore plans the load plus two effect create-and-load pairs,
    // five children, though Lead and Slap Delay exist.
    EXPECT_FALSE(composite.existingTrack());
    EXPECT_TRUE(composite.existingAuxTrackNames().empty());
    EXPECT_EQ(command->commands().size(), 5u);
    EXPECT_TRUE(log.contains("Failed to get tracks"));
}

TEST_F(TrackPresetCommandBuilderTest, NoDocumentsFolderIsAnErrorNotASearchElsewhere)
{
    // An empty documents path and the bare "Documents" both make build throw StateError.
    AppPaths::setOverrides({.documents = std::string()});
    EXPECT_THROW(build("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true), StateError);
    AppPaths::setOverrides({.documents = "Documents"});
    EXPECT_THROW(build("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true), StateError);
    // No facade call at all, so the failure comes before the track list is read.
    EXPECT_TRUE(facade->calls().empty());
}

TEST_F(TrackPresetCommandBuilderTest, MissingPresetRootRaises)
{
    // Deleting the tree makes build throw while it looks for presets.
    std::filesystem::remove_all(tree.root());
    EXPECT_THROW(build("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true), std::exception);
}

} // namespace
} // namespace tandrel
