// Operation maps, as the agents write them, made into commands by the factory and run against the
// Pro Tools facade, through the ptsl bridge and the osascript stand-in, on the DAW simulator.

#include "daw/commands/Command.h"
#include "daw/integration/CommandFactory.h"

#include "FacadeTestBed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tandrel;
using test::FacadeTestBed;
using test::run;

// The simulator and facade are started once for the suite; SetUp resets the simulator so each test
// starts from an empty session.
class FacadeOperations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FacadeTestBed::start(); }
    static void TearDownTestSuite() { FacadeTestBed::stop(); }
    void SetUp() override { FacadeTestBed::sim().reset(); }

    // Builds the command for `operation` and runs it; fails the test when either step fails.
    static Json perform(const char* operation)
    {
        // The factory parses the operation map into a command bound to the shared facade; run
        // waits for the task to finish.
        auto command = run(CommandFactory::createCommand(Json::parse(operation), FacadeTestBed::sharedFacade()));
        EXPECT_NE(command, nullptr) << operation;
        // With no command a null Json is returned, so the caller's checks fail instead of
        // crashing.
        if (!command)
            return nullptr;
        const auto result = run(command->executeAsJson());
        EXPECT_TRUE(result.isSuccess()) << operation << ": " << result.error().value_or("");
        // A failed run gives an empty Json, which then fails whatever the caller compares it with.
        return result.result().value_or(Json());
    }

    // Finds the named track in the simulator's state; a missing one adds a failure and gives null,
    // so reads from it fail the later checks.
    static Json track(const std::string& name)
    {
        const Json state = FacadeTestBed::state();
        for (const auto& t : state["tracks"]["tracks"])
            if (t["name"] == name)
                return t;
        ADD_FAILURE() << "no track " << name << " in " << state["tracks"].dump();
        return nullptr;
    }
};

TEST_F(FacadeOperations, SessionTransportAndTrackMapsChangeTheSimulatedSession)
{
    perform(R"({"operationType":"session","action":"create","name":"Song","sampleRate":"48000",
                "bitDepth":"24","audioFormat":"aiff"})");
    auto session = FacadeTestBed::state()["session"]["open"];
    ASSERT_TRUE(session.is_object()) << FacadeTestBed::state().dump();
    EXPECT_EQ(session["name"], "Song");

    // An absolute update sets the tempo to 100; the relative one below takes 2.5 off it, giving
    // 97.5.
    perform(R"({"operationType":"session","action":"update","updateType":{"updateAction":"tempo","value":100,"absolute":true}})");
    EXPECT_EQ(perform(R"({"operationType":"session","action":"getTempo"})"), 100.0);
    // Without "absolute" the value changes the tempo by that much.
    perform(R"({"operationType":"session","action":"update","updateType":{"updateAction":"tempo","value":-2.5}})");
    EXPECT_EQ(perform(R"({"operationType":"session","action":"getTempo"})"), 97.5);

    perform(R"({"operationType":"session","action":"startPlayback"})");
    EXPECT_EQ(perform(R"({"operationType":"session","action":"transportState"})"), "playing");
    perform(R"({"operationType":"session","action":"stopPlayback"})");
    EXPECT_EQ(perform(R"({"operationType":"session","action":"transportState"})"), "stopped");

    // The simulator's load script puts two tracks, Bass and Kick, into the session.
    FacadeTestBed::sim().runScript("dawsim.load", {R"({"tracks":[{"name":"Bass"},{"name":"Kick"}]})"});
    perform(R"({"operationType":"track","action":"update",
                "updateType":{"trackUpdateAction":"volume","value":-6,"absolute":true},
                "name":"Bass","type":"audio"})");
    perform(R"({"operationType":"track","action":"update","updateType":{"trackUpdateAction":"mute","value":true},
                "name":"Kick"})");
    perform(R"({"operationType":"track","action":"update",
                "updateType":{"trackUpdateAction":"trackName","value":"Sub"},"name":"Bass"})");
    // The renamed track keeps the -6 volume it got as Bass.
    EXPECT_EQ(track("Sub")["volume"], -6.0);
    EXPECT_EQ(track("Kick")["muted"], true);

    const Json listed = perform(R"({"operationType":"track","action":"getTracks"})");
    // Still two tracks, with the renamed one first: renaming keeps the order.
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    EXPECT_EQ(listed[0]["name"], "Sub");

    // The save-as map saves under the new name (not in place).
    perform(R"({"operationType":"session","action":"saveSessionAs","name":"Take 2"})");
    EXPECT_EQ(FacadeTestBed::state()["session"]["open"]["name"], "Take 2");
}

} // namespace
