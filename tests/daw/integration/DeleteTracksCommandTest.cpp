/*
 * Tests deleting tracks through DeleteTracksCommand, against a SessionFacade fake and the
 * process-wide TracksDatabase, which records core tracks and the aux effect tracks they own. SetUp
 * clears the registry and builds a session in which Lead owns Plate and Slap while Keys also names
 * Plate, so the tests can check that only unshared effects follow a deleted core track. Each test
 * checks three things together: the result map, which names reached the DAW's delete call and in
 * what order, and what the registry holds afterwards. The registry is cleared in both SetUp and
 * TearDown so no test inherits another's tracks.
 */
#include "TrackPresetTree.h"

#include "daw/integration/DeleteTracksCommand.h"
#include "daw/integration/TracksDatabase.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using test::FakeAnswer;
using test::namesOf;
using test::SessionFacade;

// One success entry per requested name in the "results" array, with every other field null.
Json okMap()
{
    return Json::parse(R"({"success":true,"result":null,"error":null,"userErrorMessage":null,"sysErrorMessage":null})");
}

class DeleteTracksCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().clearForTesting();
        // Lead owns Plate (shared with Keys) and Slap; Drums is a plain session track.
        lead = facade->addTrack("Lead", TrackType::audio);
        plate = facade->addTrack("Plate", TrackType::aux);
        slap = facade->addTrack("Slap", TrackType::aux);
        keys = facade->addTrack("Keys", TrackType::instrument);
        facade->addTrack("Drums", TrackType::audio);
        db().addNewCoreTrack(lead, {plate, slap}, {});
        // Keys owns no tracks but lists "Plate" by name, which makes Plate shared and spares it
        // when Lead is deleted.
        db().addNewCoreTrack(keys, {}, {"Plate"});
    }
    void TearDown() override { db().clearForTesting(); }

    static TracksDatabase& db() { return TracksDatabase::instance(); }

    // Builds a fresh command for each call and runs it to completion.
    CommandResult<Json> remove(std::vector<std::string> names)
    {
        DeleteTracksCommand command(facade, std::move(names));
        return test::run(command.execute());
    }

    std::shared_ptr<SessionFacade> facade = std::make_shared<SessionFacade>();
    Track lead, plate, slap, keys;
};

TEST_F(DeleteTracksCommandTest, DescribesItself)
{
    DeleteTracksCommand command(facade, {"A", "B"});
    EXPECT_EQ(command.commandType(), CommandType::deleteTracksCommand);
    EXPECT_EQ(command.className(), "DeleteTracksCommand");
    EXPECT_EQ(command.arguments().dump(), R"({"trackNames":["A","B"]})");
}

// Deleting Lead also deletes Slap but keeps Plate, which Keys shares; "results" holds one entry
// for the one requested name, none for the effect.
TEST_F(DeleteTracksCommandTest, DeletingACoreTrackDeletesItsUnsharedEffectsAfterIt)
{
    test::LogCapture log;
    const auto result = remove({"Lead"});

    ASSERT_TRUE(result.isSuccess()) << result.toString();
    EXPECT_EQ(*result.result(), (Json{{"results", Json::array({okMap()})}}));
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Lead", "Slap"}));
    EXPECT_EQ(namesOf(facade->tracks), (std::vector<std::string>{"Plate", "Keys", "Drums"}));
    EXPECT_EQ(namesOf(db().allCoreTracks()), std::vector<std::string>{"Keys"});
    ASSERT_EQ(db().auxTracks().size(), 1u);
    EXPECT_EQ(db().auxTracks().entries()[0].second, plate);
    EXPECT_TRUE(log.contains("Executing DeleteTracksCommand for track Lead"));
    EXPECT_TRUE(log.contains("Deleted aux tracks: Slap"));
}

TEST_F(DeleteTracksCommandTest, PlainTracksAreDeletedAndEachNameReported)
{
    const auto result = remove({"Drums", "Keys"});
    ASSERT_TRUE(result.isSuccess()) << result.toString();
    EXPECT_EQ(*result.result(), (Json{{"results", Json::array({okMap(), okMap()})}}));
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Drums", "Keys"}));
    EXPECT_EQ(namesOf(db().allCoreTracks()), std::vector<std::string>{"Lead"});
}

// Names are deleted in order until one is unknown: Drums stays deleted, Keys is never tried, and
// the failure is logged with the name.
TEST_F(DeleteTracksCommandTest, UnknownNameFailsAfterEarlierDeletions)
{
    test::LogCapture log;
    const auto result = remove({"Drums", "Nope", "Keys"});
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Failed to get track ID");
    EXPECT_EQ(facade->deletedNames(), std::vector<std::string>{"Drums"});
    EXPECT_TRUE(log.contains("Failed to get track ID for Nope"));
}

// When the track list cannot be read, nothing is deleted and both registered core tracks remain.
TEST_F(DeleteTracksCommandTest, UnreadableTrackListIsAFailure)
{
    facade->script("getTracks", FakeAnswer::failure("no session"));
    const auto result = remove({"Lead"});
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "Failed to get tracks");
    EXPECT_TRUE(facade->deletedNames().empty());
    EXPECT_EQ(db().allCoreTracks().size(), 2u);
}

// An empty name list fails before any facade call, even getTracks, whether or not the session has
// tracks.
TEST_F(DeleteTracksCommandTest, NoNameFailsWithoutTouchingTheSession)
{
    for (const bool emptySession : {false, true}) {
        if (emptySession)
            facade->tracks.clear();
        facade->clearCalls();
        const auto result = remove({});
        EXPECT_FALSE(result.isSuccess()) << "empty session: " << emptySession;
        EXPECT_EQ(result.error(), "No track name given");
        EXPECT_TRUE(facade->calls().empty());
    }
    EXPECT_EQ(db().allCoreTracks().size(), 2u);
}

TEST_F(DeleteTracksCommandTest, EmptySessionHasNoTrackOfThatName)
{
    facade->tracks.clear();
    // A name that is not there is not deleted, so it is no success.
    const auto missing = remove({"Lead"});
    EXPECT_FALSE(missing.isSuccess());
    EXPECT_EQ(missing.error(), "Failed to get track ID");
}

// Repeats are dropped in first-seen order: {"Lead","Drums","Lead"} deletes Lead, Slap, then Drums
// and gives two results; the command's arguments still keep the repeat.
TEST_F(DeleteTracksCommandTest, ANameGivenTwiceIsDeletedOnce)
{
    test::LogCapture log;
    const auto result = remove({"Lead", "Drums", "Lead"});

    ASSERT_TRUE(result.isSuccess()) << result.toString();
    EXPECT_EQ(*result.result(), (Json{{"results", Json::array({okMap(), okMap()})}}));
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Lead", "Slap", "Drums"}));
    EXPECT_EQ(namesOf(facade->tracks), (std::vector<std::string>{"Plate", "Keys"}));
    EXPECT_TRUE(log.contains("Executing DeleteTracksCommand for track Lead, Drums"));
    EXPECT_FALSE(log.contains("Executing DeleteTracksCommand for track Lead, Drums, Lead"));
    // The request is kept as it was asked.
    EXPECT_EQ(DeleteTracksCommand(facade, {"A", "A"}).arguments().dump(), R"({"trackNames":["A","A"]})");
}

// Both names are still sent to deleteTracks, but because the DAW refused, the registry keeps Lead
// and Slap. The error is the failure text followed by ",null".
TEST_F(DeleteTracksCommandTest, RegistryChangesOnlyAfterTheDawDeleted)
{
    facade->script("deleteTracks", FakeAnswer::failure("track is locked"));
    const auto result = remove({"Lead", "Drums"});

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "track is locked,null");
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Lead", "Drums"}));
    EXPECT_EQ(namesOf(db().allCoreTracks()), (std::vector<std::string>{"Lead", "Keys"}));
    EXPECT_TRUE(db().auxTracks().contains(slap.id));
}

// The first scripted answer serves Lead's deletion and the second Slap's; the effect's failure is
// only logged and the result stays a success.
TEST_F(DeleteTracksCommandTest, FailedEffectDeletionDoesNotChangeTheNamesResult)
{
    facade->script("deleteTracks", FakeAnswer::success());
    facade->script("deleteTracks", FakeAnswer::failure("busy"));
    test::LogCapture log;

    const auto result = remove({"Lead"});
    ASSERT_TRUE(result.isSuccess()) << result.toString();
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Lead", "Slap"}));
    EXPECT_TRUE(log.contains("Failed to delete aux track: Slap"));
}

// Slap, renamed in the session, is still found by its stored id and deleted under its current
// name. In the second part the new Fx has another id, so it does not match the registered effect
// and is kept.
TEST_F(DeleteTracksCommandTest, EffectsAreDeletedByTheirCurrentIdAndName)
{
    facade->renameTrack("Slap", "Lead Slap");
    const auto result = remove({"Lead"});
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(facade->deletedNames(), (std::vector<std::string>{"Lead", "Lead Slap"}));

    // An effect removed by hand, its name now used by another track: that track stays.
    db().clearForTesting();
    const auto bass = facade->addTrack("Bass", TrackType::audio);
    const auto oldFx = facade->addTrack("Fx", TrackType::aux);
    db().addNewCoreTrack(bass, {oldFx}, {});
    facade->removeTrackByHand("Fx");
    facade->addTrack("Fx", TrackType::aux);
    facade->clearCalls();

    ASSERT_TRUE(remove({"Bass"}).isSuccess());
    EXPECT_EQ(facade->deletedNames(), std::vector<std::string>{"Bass"});
    EXPECT_TRUE(facade->hasTrack("Fx"));
}

// Lead, removed by hand, is a zombie: deleting any track drops it and its Slap from the registry,
// but Slap stays in the session.
TEST_F(DeleteTracksCommandTest, ZombieCoreTracksAreDroppedWithoutDeletingTheirEffects)
{
    facade->removeTrackByHand("Lead");
    test::LogCapture log;

    ASSERT_TRUE(remove({"Drums"}).isSuccess());
    EXPECT_EQ(facade->deletedNames(), std::vector<std::string>{"Drums"});
    EXPECT_EQ(namesOf(db().allCoreTracks()), std::vector<std::string>{"Keys"});
    EXPECT_FALSE(db().auxTracks().contains(slap.id));
    EXPECT_TRUE(facade->hasTrack("Slap"));
    EXPECT_TRUE(log.contains("Found zombie tracks: Lead"));
}

} // namespace
} // namespace tandrel
