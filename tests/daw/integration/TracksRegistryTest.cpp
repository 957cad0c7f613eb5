/*
 * Checks TracksDatabase, a single shared registry of core tracks, the effect (aux) tracks attached
 * to them, and two maps linking core ids to aux ids and back. Every test uses the same instance,
 * so SetUp and TearDown empty it. Tests add core tracks with new effects or with the names of
 * effects already registered, then update, delete or unregister them. They check which effects are
 * released once no core track uses them. expectInvariant checks that the two link maps agree with
 * each other and with the aux list.
 */
#include "TrackPresetTree.h"

#include "daw/integration/TracksDatabase.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using test::namesOf;
using IdSet = TracksDatabase::IdSet;

Track track(std::string id, std::string name, TrackType type)
{
    return Track{.id = std::move(id), .name = std::move(name), .type = type};
}

// Ids differ from names so a test can tell which one a call uses; aux ids start at 10.
const Track kLead = track("1", "Lead", TrackType::audio);
const Track kKeys = track("2", "Keys", TrackType::instrument);
const Track kPlate = track("10", "Plate", TrackType::aux);
const Track kSlap = track("11", "Slap", TrackType::aux);
const Track kHall = track("12", "Hall", TrackType::aux);

class TracksRegistryTest : public ::testing::Test {
protected:
    // The registry outlives each test, so it is emptied before and after to keep tests
    // independent.
    void SetUp() override { db.clearForTesting(); }
    void TearDown() override { db.clearForTesting(); }

    IdSet coreToAux(const std::string& id) const
    {
        const auto* ids = db.coreToAux().find(id);
        // A missing key yields a marker set, so an absent entry is not mistaken for an empty one,
        // as with coreToAux("2") after unregistering Plate.
        return ids ? *ids : IdSet{"<absent>"};
    }
    IdSet auxToCore(const std::string& id) const
    {
        const auto* ids = db.auxToCore().find(id);
        return ids ? *ids : IdSet{"<absent>"};
    }

    // Every registered effect track has at least one core track and is listed by each of them.
    void expectInvariant() const
    {
        for (const auto& [auxId, aux] : db.auxTracks().entries()) {
            const auto users = auxToCore(auxId);
            EXPECT_FALSE(users.empty()) << aux.name;
            for (const auto& coreId : users) {
                const auto listed = coreToAux(coreId);
                EXPECT_NE(std::find(listed.begin(), listed.end(), auxId), listed.end()) << aux.name;
            }
        }
        // This checks the reverse direction: every aux id that has users must still be a
        // registered aux track.
        for (const auto& [auxId, users] : db.auxToCore().entries())
            EXPECT_TRUE(db.auxTracks().contains(auxId)) << auxId;
    }

    TracksDatabase& db = TracksDatabase::instance();
};

TEST_F(TracksRegistryTest, IsOneInstance)
{
    EXPECT_EQ(&TracksDatabase::instance(), &db);
}

TEST_F(TracksRegistryTest, TrackAddedByYoxSplitsCoreAndEffects)
{
    struct Case {
        std::string name;
        std::vector<Track> before, after;
        std::string core; // "" for the blank track
        std::vector<std::string> effects;
    };
    // New tracks are those in after but not in before. The first new instrument or audio track
    // becomes the core, and every other new track becomes an effect, in after's order. So in
    // FirstOfInstrumentOrAudio the audio Lead is an effect behind Keys. With no such track the
    // core is a blank instrument track.
    const Case cases[] = {
        {"NothingNew", {kLead}, {kLead}, "", {}},
        {"AudioCore", {}, {kPlate, kLead, kSlap}, "Lead", {"Plate", "Slap"}},
        {"FirstOfInstrumentOrAudio", {kPlate}, {kPlate, kKeys, kLead, kSlap}, "Keys", {"Lead", "Slap"}},
        {"OnlyEffects", {kLead}, {kLead, kPlate, kSlap}, "", {"Plate", "Slap"}},
    };
    for (const auto& c : cases) {
        const auto [core, effects] = db.trackAddedByYox(c.before, c.after);
        EXPECT_EQ(core.name, c.core) << c.name;
        if (c.core.empty()) {
            EXPECT_EQ(core, Track{.type = TrackType::instrument}) << c.name;
        }
        EXPECT_EQ(namesOf(effects), c.effects) << c.name;
    }
}

TEST_F(TracksRegistryTest, AddNewCoreTrackAttachesNewAndExistingEffects)
{
    test::LogCapture log;
    db.addNewCoreTrack(kLead, {kPlate, kSlap}, {});
    // Keys gets Hall as a new effect and Plate by name. Nowhere matches no registered effect and
    // is dropped, so the log counts 2 aux tracks. Both log lines list the whole registry after the
    // add.
    db.addNewCoreTrack(kKeys, {kHall}, {"Plate", "Nowhere"});

    EXPECT_EQ(namesOf(db.allCoreTracks()), (std::vector<std::string>{"Lead", "Keys"}));
    EXPECT_EQ(coreToAux("1"), (IdSet{"10", "11"}));
    EXPECT_EQ(coreToAux("2"), (IdSet{"12", "10"}));
    EXPECT_EQ(auxToCore("10"), (IdSet{"1", "2"}));
    EXPECT_EQ(auxToCore("12"), (IdSet{"2"}));
    expectInvariant();
    EXPECT_TRUE(log.contains("Added core Keys with 2 aux tracks: Core tracks: Lead, Keys"));
    EXPECT_TRUE(log.contains("Added core Keys with 2 aux tracks: Aux tracks: Plate, Slap, Hall"));
}

TEST_F(TracksRegistryTest, CoreTrackWithoutIdIsNeverRegistered)
{
    // Both calls carry an empty id, so neither the core nor its effects are stored, and update
    // releases nothing.
    db.addNewCoreTrack(Track{.type = TrackType::instrument}, {kPlate}, {});
    EXPECT_TRUE(db.updateCoreTrack(Track{.name = "x"}, {kSlap}, {}).empty());
    EXPECT_TRUE(db.coreTracks().empty());
    EXPECT_TRUE(db.auxTracks().empty());
    EXPECT_TRUE(db.coreToAux().empty());
    EXPECT_TRUE(db.auxToCore().empty());
}

TEST_F(TracksRegistryTest, UpdateReleasesOnlyEffectsNobodyUses)
{
    db.addNewCoreTrack(kLead, {kPlate, kSlap}, {});
    db.addNewCoreTrack(kKeys, {}, {"Plate"});

    auto renamedLead = kLead;
    renamedLead.name = "Lead 2";
    // Lead keeps its id, takes the new name, and its effects become just Hall. Plate is still used
    // by Keys and stays; Slap has no user left and is released and removed.
    const auto released = db.updateCoreTrack(renamedLead, {kHall}, {});

    EXPECT_EQ(namesOf(released), std::vector<std::string>{"Slap"});
    EXPECT_EQ(namesOf(db.allCoreTracks()), (std::vector<std::string>{"Lead 2", "Keys"}));
    EXPECT_EQ(coreToAux("1"), IdSet{"12"});
    EXPECT_EQ(auxToCore("10"), IdSet{"2"});
    EXPECT_EQ(auxToCore("11"), IdSet{"<absent>"});
    EXPECT_FALSE(db.auxTracks().contains("11"));
    expectInvariant();
}

TEST_F(TracksRegistryTest, UpdateKeepsEffectsNamedAsExisting)
{
    db.addNewCoreTrack(kLead, {kPlate, kSlap}, {});
    // Naming Slap among the existing effects keeps it attached; Plate is not listed, so it is
    // released.
    const auto released = db.updateCoreTrack(kLead, {}, {"Slap"});
    EXPECT_EQ(namesOf(released), std::vector<std::string>{"Plate"});
    EXPECT_EQ(coreToAux("1"), IdSet{"11"});
    expectInvariant();
}

TEST_F(TracksRegistryTest, UpdateOfAnUnregisteredTrackRegistersIt)
{
    // Updating an id not yet registered adds it as if new, with nothing to release.
    EXPECT_TRUE(db.updateCoreTrack(kLead, {kPlate}, {}).empty());
    EXPECT_EQ(coreToAux("1"), IdSet{"10"});
    expectInvariant();
}

TEST_F(TracksRegistryTest, DeleteCoreTrackReleasesUnsharedEffects)
{
    db.addNewCoreTrack(kLead, {kPlate, kSlap}, {});
    db.addNewCoreTrack(kKeys, {}, {"Plate"});
    test::LogCapture log;

    // Plate survives the first delete because Keys still uses it, and is released only when Keys
    // goes.
    EXPECT_EQ(namesOf(db.deleteCoreTrack("1")), std::vector<std::string>{"Slap"});
    EXPECT_EQ(namesOf(db.allCoreTracks()), std::vector<std::string>{"Keys"});
    EXPECT_EQ(namesOf(db.deleteCoreTrack("2")), std::vector<std::string>{"Plate"});
    EXPECT_TRUE(db.auxTracks().empty());
    EXPECT_TRUE(db.auxToCore().empty());
    EXPECT_TRUE(db.coreToAux().empty());
    EXPECT_TRUE(log.contains("Deleted core \"Lead\" by ID: Core tracks: Keys"));

    // A second delete of the same id finds nothing, returns no effects and logs that the id is
    // missing.
    EXPECT_TRUE(db.deleteCoreTrack("1").empty());
    EXPECT_TRUE(log.contains("Core track with ID '1' not found."));
}

TEST_F(TracksRegistryTest, UnregisterTrack)
{
    db.addNewCoreTrack(kLead, {kPlate, kSlap}, {});
    db.addNewCoreTrack(kKeys, {}, {"Plate"});
    test::LogCapture log;

    // An effect track: gone from every map.
    db.unregisterTrack("10");
    // Removing an effect takes it out of each core's list. Keys keeps an empty list rather than
    // losing its entry.
    EXPECT_FALSE(db.auxTracks().contains("10"));
    EXPECT_FALSE(db.auxToCore().contains("10"));
    EXPECT_EQ(coreToAux("1"), IdSet{"11"});
    EXPECT_EQ(coreToAux("2"), IdSet{});
    EXPECT_TRUE(log.contains("Unregistered track 10: Aux tracks: Slap"));

    // A core track: its unshared effects leave the registry too.
    db.unregisterTrack("1");
    // After Lead is unregistered, Slap has no user left, so the aux list ends empty.
    EXPECT_EQ(namesOf(db.allCoreTracks()), std::vector<std::string>{"Keys"});
    EXPECT_TRUE(db.auxTracks().empty());
    expectInvariant();

    // Unknown ids change nothing.
    db.unregisterTrack("99");
    EXPECT_EQ(namesOf(db.allCoreTracks()), std::vector<std::string>{"Keys"});
}

} // namespace
} // namespace tandrel
