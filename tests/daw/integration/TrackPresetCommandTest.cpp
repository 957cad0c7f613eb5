/*
 * Runs built track-preset commands against the fake session. It checks both the calls they make
 * and what they record in the TracksDatabase singleton: core tracks, and two maps linking each
 * core track id to its aux (effect) track ids and back. The registry is process-wide, so SetUp and
 * TearDown clear it, and loops that reuse it clear it per case. Tests cover arming the right one
 * of same-named tracks and effects shared by two cores. They also cover deleting unshared effects
 * on a preset change, also after a rename, failed deletions, a failing child and unreadable track
 * lists.
 */
#include "TrackPresetTree.h"

#include "daw/integration/TrackPresetCommand.h"
#include "daw/integration/TrackPresetCommandBuilder.h"
#include "daw/integration/TracksDatabase.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using test::FakeAnswer;
using test::namesOf;
using test::SessionFacade;
using test::TrackPresetTree;

// Turns registered ids into session names, giving "?" plus the id for any id without a track. The
// names keep the set's order.
std::vector<std::string> idsToNames(const TracksDatabase::IdSet& ids, const SessionFacade& session)
{
    std::vector<std::string> names;
    for (const auto& id : ids) {
        std::string name = "?" + id;
        for (const auto& track : session.tracks)
            if (track.id == id)
                name = track.name;
        names.push_back(name);
    }
    return names;
}

class TrackPresetCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.addStandardPresets();
        // Clearing here and in TearDown keeps one test's registrations out of the next.
        registry().clearForTesting();
    }
    void TearDown() override { registry().clearForTesting(); }

    static TracksDatabase& registry() { return TracksDatabase::instance(); }

    // Builds and runs one request; the composite's result.
    CommandResult<void> request(std::string name, TrackType type, TrackPresetDescriptor descriptor, bool create)
    {
        // Timebase is ticks here, unlike the builder tests.
        auto command = test::run(TrackPresetCommandBuilder::build(facade, std::move(name), type, TrackFormat::mono,
                                                                  Timebase::ticks, std::move(descriptor), create));
        // A null command becomes a failure, so callers' isSuccess checks fail instead of
        // dereferencing null.
        if (!command)
            return CommandResult<void>::failure("no command");
        return test::run(command->execute());
    }

    TrackPresetTree tree;
    std::shared_ptr<SessionFacade> facade = std::make_shared<SessionFacade>();
};

TEST_F(TrackPresetCommandTest, CreateRegistersCoreAndEffectTracks)
{
    ASSERT_TRUE(request("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true).isSuccess());

    EXPECT_EQ(namesOf(facade->tracks), (std::vector<std::string>{"Keys", "room"}));
    const auto keys = facade->track("Keys");
    const auto room = facade->track("room");
    EXPECT_EQ(registry().allCoreTracks(), std::vector<Track>{keys});
    ASSERT_TRUE(registry().coreToAux().find(keys.id));
    EXPECT_EQ(*registry().coreToAux().find(keys.id), TracksDatabase::IdSet{room.id});
    ASSERT_TRUE(registry().auxToCore().find(room.id));
    EXPECT_EQ(*registry().auxToCore().find(room.id), TracksDatabase::IdSet{keys.id});
    // The first getTracks is the builder's and the second the command's opening read. A read comes
    // before each loadTrackPreset, and the last read follows every child.
    EXPECT_EQ(facade->operations(),
              (std::vector<std::string>{"getTracks", "getTracks", "createTrack", "getTracks", "loadTrackPreset",
                                        "recordEnableTracks", "createTrack", "getTracks", "loadTrackPreset",
                                        "getTracks"}));
}

// The track names a facade call was given in its "tracks" argument.
std::vector<std::string> listedNames(const test::FakeCall& call)
{
    std::vector<std::string> names;
    // Each element of the "tracks" array must carry a "name" field, or at() throws.
    for (const auto& track : call.arguments.at("tracks"))
        names.push_back(track.at("name").get<std::string>());
    return names;
}

struct ArmCase {
    const char* name;
    std::vector<std::string> sessionBefore; // instrument tracks
    bool create;
    std::vector<std::string> listedToLoad; // the tracks the preset load chooses from
    std::string armed;
};

TEST_F(TrackPresetCommandTest, ArmsTheTrackThatReceivedThePreset)
{
    const ArmCase cases[] = {
        {"first of its name", {}, true, {"Organ"}, "Organ"},
        {"second of its name", {"Organ"}, true, {"Organ", "Organ (2)"}, "Organ (2)"},
        {"third of its name", {"Organ", "Organ (2)"}, true, {"Organ", "Organ (2)", "Organ (3)"}, "Organ (3)"},
        {"new preset on a name used twice", {"Organ", "Organ (2)"}, false, {"Organ", "Organ (2)"}, "Organ (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry().clearForTesting();
        // Each case starts from a new, empty facade with only its own instrument tracks.
        facade = std::make_shared<SessionFacade>();
        for (const auto& name : c.sessionBefore)
            facade->addTrack(name, TrackType::instrument);

        // With create set, the new track comes after the same-named ones, e.g. "Organ" and "Organ
        // (2)" before it give "Organ (3)". With create unset, nothing is added and the highest
        // suffix present, "Organ (2)", takes the preset.
        const auto result = request("Organ", TrackType::instrument, {"Organ", std::nullopt, "Dirty"}, c.create);
        ASSERT_TRUE(result.isSuccess()) << result.toString();

        std::vector<test::FakeCall> loads, arms;
        for (const auto& call : facade->calls()) {
            if (call.operation == "loadTrackPreset")
                loads.push_back(call);
            if (call.operation == "recordEnableTracks")
                arms.push_back(call);
        }
        // The preset goes to the newest track of the name (the highest " (n)") of this list.
        ASSERT_EQ(loads.size(), 1u);
        // The load names the requested track. The track list passed with it is what decides which
        // of the same-named tracks receives the preset.
        EXPECT_EQ(loads[0].arguments.at("trackName"), "Organ");
        EXPECT_EQ(listedNames(loads[0]), c.listedToLoad);
        ASSERT_EQ(arms.size(), 1u);
        // The arm goes to the exact name of the track that received the preset, not to the bare
        // requested name.
        EXPECT_EQ(arms[0].arguments.at("trackName"), c.armed);
        EXPECT_EQ(arms[0].arguments.at("recordEnable"), true);
        // Only the create cases check the registry. In them the single core track is the armed
        // one, not the first of its name.
        if (c.create) {
            EXPECT_EQ(namesOf(registry().allCoreTracks()), std::vector<std::string>{c.armed});
        }
    }
}

TEST_F(TrackPresetCommandTest, EffectSharedWithAnExistingTrackIsAttachedToBoth)
{
    ASSERT_TRUE(request("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true).isSuccess());
    // Lead's Warmer preset brings "plate verb" and "Slap Delay". Double's Bright preset brings
    // "Hall Verb" and "plate verb".
    ASSERT_TRUE(request("Double", TrackType::audio, {"Female Vocal", "soft", "Bright"}, true).isSuccess());

    // "plate verb" existed already and is not created twice.
    EXPECT_EQ(namesOf(facade->tracks),
              (std::vector<std::string>{"Lead", "plate verb", "Slap Delay", "Double", "Hall Verb"}));
    const auto plate = facade->track("plate verb");
    // The shared effect maps back to both cores, in registration order.
    EXPECT_EQ(idsToNames(*registry().auxToCore().find(plate.id), *facade),
              (std::vector<std::string>{"Lead", "Double"}));
    EXPECT_EQ(idsToNames(*registry().coreToAux().find(facade->track("Double").id), *facade),
              (std::vector<std::string>{"Hall Verb", "plate verb"}));
}

TEST_F(TrackPresetCommandTest, ChangingPresetDeletesUnsharedEffectsAndKeepsShared)
{
    ASSERT_TRUE(request("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true).isSuccess());
    ASSERT_TRUE(request("Double", TrackType::audio, {"Female Vocal", "soft", "Bright"}, true).isSuccess());
    // Clearing the calls leaves deletedNames with only what the preset change removes.
    facade->clearCalls();
    test::LogCapture log;

    // Lead moves to a preset without effects: "Slap Delay" was only Lead's, "plate verb" is Double's too.
    ASSERT_TRUE(request("Lead", TrackType::audio, {"Kit", std::nullopt, "Punchy"}, false).isSuccess());

    EXPECT_EQ(facade->deletedNames(), std::vector<std::string>{"Slap Delay"});
    EXPECT_EQ(namesOf(facade->tracks), (std::vector<std::string>{"Lead", "plate verb", "Double", "Hall Verb"}));
    EXPECT_EQ(namesOf(registry().allCoreTracks()), (std::vector<std::string>{"Lead", "Double"}));
    // Lead stays registered as a core track with an empty set of effects.
    EXPECT_TRUE(registry().coreToAux().find(facade->track("Lead").id)->empty());
    EXPECT_EQ(idsToNames(*registry().auxToCore().find(facade->track("plate verb").id), *facade),
              std::vector<std::string>{"Double"});
    // Lead's id is not a key among the aux tracks.
    EXPECT_FALSE(registry().auxToCore().contains(facade->track("Lead").id));
    EXPECT_TRUE(log.contains("Deleted aux tracks: Slap Delay"));
}

TEST_F(TrackPresetCommandTest, ChangingPresetDeletesARenamedEffectByItsCurrentName)
{
    ASSERT_TRUE(request("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true).isSuccess());
    // The rename, the removal by hand and the new same-named track leave one registered effect
    // under a new name and an unregistered track under an old effect's name.
    facade->renameTrack("Slap Delay", "Lead Slap");
    facade->removeTrackByHand("plate verb");
    facade->addTrack("plate verb", TrackType::audio); // someone else's track under the old name
    facade->clearCalls();

    ASSERT_TRUE(request("Lead", TrackType::audio, {"Kit", std::nullopt, "Punchy"}, false).isSuccess());

    // Deletion goes by the registered ids. It names the renamed track and leaves the new "plate
    // verb", whose id was never registered, in place.
    EXPECT_EQ(facade->deletedNames(), std::vector<std::string>{"Lead Slap"});
    EXPECT_TRUE(facade->hasTrack("plate verb"));
}

TEST_F(TrackPresetCommandTest, FailedEffectDeletionIsLoggedAndTheCommandStillSucceeds)
{
    ASSERT_TRUE(request("Lead", TrackType::audio, {"Female Vocal", "soft", "Warmer"}, true).isSuccess());
    // Two answers are queued for deleteTracks: the first returns a failure and the second throws.
    facade->script("deleteTracks", FakeAnswer::failure("locked"));
    facade->script("deleteTracks", FakeAnswer::exception("gone"));
    test::LogCapture log;

    EXPECT_TRUE(request("Lead", TrackType::audio, {"Kit", std::nullopt, "Punchy"}, false).isSuccess());
    // Both deletions are still listed as attempted, so one failing does not stop the next.
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"plate verb", "Slap Delay"}));
    EXPECT_TRUE(log.contains("Failed to delete aux track: plate verb"));
    EXPECT_TRUE(log.contains("Failed to delete aux track: Slap Delay"));
}

TEST_F(TrackPresetCommandTest, ChildFailureLeavesTheRegistryUnchanged)
{
    // The core preset load fails, so the composite fails before anything is registered.
    facade->script("loadTrackPreset", FakeAnswer::failure("no preset"));
    const auto result = request("Keys", TrackType::instrument, {"Piano", std::nullopt, "Bright"}, true);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(registry().allCoreTracks().empty());
    EXPECT_TRUE(registry().auxTracks().empty());
}

TEST_F(TrackPresetCommandTest, UnreadableTrackListBeforeOrAfterRaisesOutOfExecute)
{
    // With 1 the opening read fails. With 2 the opening read and the load's read succeed and the
    // closing read fails.
    for (int failingRead : {1, 2}) {
        registry().clearForTesting();
        // A distinct track name per pass keeps the two builds apart.
        auto command = test::run(TrackPresetCommandBuilder::build(facade, "Org " + std::to_string(failingRead),
                                                                  TrackType::instrument, TrackFormat::mono,
                                                                  Timebase::ticks, {"Organ", std::nullopt, "Dirty"},
                                                                  true));
        ASSERT_TRUE(command);
        // preRun reads first; postRun reads after the create, load (which reads too) and arm.
        if (failingRead == 2) {
            facade->script("getTracks", FakeAnswer::success());
            facade->script("getTracks", FakeAnswer::success());
        }
        facade->script("getTracks", FakeAnswer::failure("host gone"));
        // A failed read is thrown out of execute rather than returned as a failed result.
        EXPECT_THROW(test::run(command->execute()), std::exception);
        EXPECT_TRUE(registry().allCoreTracks().empty());
    }
}

TEST_F(TrackPresetCommandTest, UpdateWithoutNewTracksRegistersNothingWithoutId)
{
    // The named track is not in the session: nothing new appears, and a blank core is not kept.
    ASSERT_TRUE(request("Ghost", TrackType::audio, {"Kit", std::nullopt, "Punchy"}, false).isSuccess());
    // The update still succeeds though "Ghost" is not in the session.
    EXPECT_TRUE(registry().coreTracks().empty());
}

} // namespace
} // namespace tandrel
