/*
 * Runs the program on the virtual desktop and checks it end to end: a plain start on the sign-in
 * screen and a clean exit, sign-in and sign-out, a run without the DAW simulator, start-up and
 * idle figures, and a typed request carried through the realtime peer, the backend and the
 * simulator to a new track. Each test gets launch options from a Peers value, starts a RunningApp,
 * waits on its routes and log lines, clicks in its window where needed, and ends by closing the
 * window and expecting exit code 0. The helpers at the end read the simulator's tracks, the voice
 * peer's recorded events and the chat store's SQLite file.
 */
#include "RunningApp.h"
#include "UnderXSteps.h"

#include "authemulator/AuthEmulatorProcess.h"
#include "dawsim/DawSimProcess.h"
#include "fakebackend/FakeBackend.h"
#include "fakerealtime/FakeRealtime.h"
#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <iostream>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using tandrel::test::RunningApp;
using namespace tandrel::test::underx;


TEST(ProgramUnderX, StartsOnTheSignInScreenAndEndsWithZeroWhenItsWindowCloses)
{
    REQUIRE_DESKTOP();
    Peers peers;
    RunningApp app(*tandrel::test::desktop, peers.options());
    // A positive pid shows the program was launched before any waiting starts.
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit))
        << "at " << app.currentRoute().toStdString() << "\n" << app.output().toStdString();
    ASSERT_FALSE(app.windowId(10s).isEmpty());
    QThread::msleep(500); // the page's entry slide
    tandrel::test::processEvents();
    screenshot(QStringLiteral("app-sign-in.png"));
    expectCleanStart(app);

    // The simulator's pids are taken while the program runs, so they are still known after it has
    // exited.
    const auto simulators = app.children(QStringLiteral("dawsim"));
    ASSERT_EQ(simulators.size(), 1u) << "the simulator runs beside the program";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0)) << app.output().toStdString();
    // On Linux a process's /proc entry disappears once it ends; for a simulator pid 4321 the test
    // waits for /proc/4321 to be gone.
    EXPECT_TRUE(tandrel::test::waitUntil(
        [&] { return !QDir(QStringLiteral("/proc/%1").arg(simulators.front())).exists(); }, 10s))
        << "the simulator ends with the program";
}


TEST_F(SignedInProgramUnderX, SignsInWithTheUsersKeysToTheTalkScreenWithTheDawConnectedAndSignsOut)
{
    Peers peers;
    peers.authHost = authHost();
    RunningApp app(*tandrel::test::desktop, peers.options());
    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    // The screen hears of the DAW from the controller's next periodic check (every two seconds).
    settle(3s);
    // Over the connection indicator, so the picture shows its tooltip with the DAW's state.
    pointAt(window, 0.818, 0.087, false);
    // The wait gives the tooltip under the pointer time to appear before the picture is taken.
    settle(1500ms);
    screenshot(QStringLiteral("app-talk.png"));
    EXPECT_FALSE(app.output().contains(kPassword.toUtf8())) << "the password is in no log line";
    expectCleanStart(app);

    pointAt(window, 0.857, 0.087); // the profile button
    // The pause lets the profile menu open before its Sign Out entry is clicked.
    settle(800ms);
    screenshot(QStringLiteral("app-profile-menu.png"));
    pointAt(window, 0.882, 0.142); // "Sign Out"
    EXPECT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 30s)) << "at " << app.currentRoute().toStdString();

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}

TEST(ProgramUnderX, WithoutTheSimulatorTheDawCannotConnect)
{
    REQUIRE_DESKTOP();
    Peers peers;
    // The extra argument goes on the program's command line; with it no dawsim child is started,
    // as the check below confirms.
    RunningApp app(*tandrel::test::desktop, peers.options({QStringLiteral("--no-dawsim")}));
    // The sign-in route comes first; the DAW failure is then awaited for up to 180 s, which covers
    // a hundred checks one second apart (about 100 s) plus start-up.
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    // The controller gives up after its hundred readiness checks a second apart.
    EXPECT_TRUE(app.waitForLine("Failed to connect to DAW", 180s)) << app.output().toStdString();
    EXPECT_TRUE(app.children(QStringLiteral("dawsim")).empty());
    // With no simulator the audio engine is never retrieved.
    EXPECT_FALSE(app.output().contains("Retrieved audio engine"));

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}

// Report only: the figures depend on the machine and its load, so nothing is checked; they go to
// the test's output and its XML properties.
TEST(ProgramUnderX, StartUpAndIdleFigures)
{
    REQUIRE_DESKTOP();
    const int idleSeconds = tandrel::test::underx::idleSeconds();
    Peers peers;
    RunningApp app(*tandrel::test::desktop, peers.options());
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    // Each figure is the time from the program's start to the first output line holding the text,
    // empty when none came; "ROUTE " matches whichever route is shown first.
    const auto firstFrame = app.millisecondsUntil("FIRST_FRAME");
    const auto signIn = app.millisecondsUntil("ROUTE /auth");
    const auto appStarted = app.millisecondsUntil("App started");
    const auto firstRoute = app.millisecondsUntil("ROUTE ");
    // Only the first frame and the sign-in screen must exist; the other two print -1 when missing.
    ASSERT_TRUE(firstFrame && signIn);

    const auto idle = idleFigures(app, idleSeconds);
    ASSERT_TRUE(idle);

    printSteps(app, {"DAW simulator on", "App started", "Registered 16 platform plug-ins", "No system keyring",
                     "Copy Presets: Deleted", "Registered processDAWCommand tool", "AudioDeviceRepositoryImpl init",
                     "AudioDeviceRepositoryImpl initialized"});
    std::cout << "start to log \"App started\": " << appStarted.value_or(-1) << " ms\n"
              << "start to first frame: " << *firstFrame << " ms\n"
              << "start to container built (first route): " << firstRoute.value_or(-1) << " ms\n"
              << "start to sign-in screen: " << *signIn << " ms\n"
              << "after " << idleSeconds << " s idle: RSS " << idle->residentKilobytes / 1024 << " MB, CPU "
              << idle->cpuPercent << " %\n";
    ::testing::Test::RecordProperty("firstFrameMs", int(*firstFrame));
    ::testing::Test::RecordProperty("signInScreenMs", int(*signIn));
    ::testing::Test::RecordProperty("idleRssKb", int(idle->residentKilobytes));
    ::testing::Test::RecordProperty("idleCpuPermille", int(idle->cpuPercent * 10));

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}

namespace {

// The one track the backend's reading of the request makes.
constexpr const char* kTrackName = "Lead Vocal";

bool simulatorHasTrack(tandrel::dawsim::DawSimProcess& simulator, const std::string& name)
{
    return simulatorTrack(simulator, name).has_value();
}

// The client event that put the user's typed words into the conversation, when one came.
std::optional<std::string> userMessageHolding(const tandrel::voicepeer::VoicePeer& peer, const std::string& words)
{
    for (const auto& event : peer.events())
        if (event.type == "conversation.item.create" && event.text.find(words) != std::string::npos)
            return event.text;
    return std::nullopt;
}

// The messages the program's chat store holds, read from its database file; -1 when it cannot be read.
int storedMessages(const RunningApp& app)
{
    const std::string path = (app.home() + "/share/Tandrel/yox_database.sqlite").toStdString();
    sqlite3* db = nullptr;
    int count = -1;
    // Opening read-only never creates the file, so a store not made yet leaves the count at -1.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // A lock held by the running program is waited on for up to two seconds instead of failing
        // the read at once.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM message_d_b", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        // sqlite3_finalize and sqlite3_close both accept a null handle, so these run on every
        // path, also after a failed open or prepare.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

std::string peerEvents(const tandrel::voicepeer::VoicePeer& peer)
{
    std::string all;
    for (const auto& event : peer.events())
        all += event.text.substr(0, 400) + "\n";
    return all;
}

} // namespace

// The whole text road with the real program: the request typed on "/text" reaches the realtime
// service (the voice peer, over WebRTC), whose answer calls the server-command tool; the backend
// reads it as a create-track operation, the track appears in the DAW and the answer in the list.
TEST_F(SignedInProgramUnderX, ATypedRequestGoesThroughTheServerCommandToANewTrackAndSigningOutClosesTheChannel)
{
    tandrel::dawsim::DawSimProcess simulator;
    tandrel::voicepeer::VoicePeer voice;
    Peers peers;
    aimAt(peers, voice);
    auto options = peers.options();
    useSimulator(options, simulator);

    const std::string request = "Create a mono audio track called Lead Vocal";
    const std::string answer = "The track Lead Vocal is ready.";
    // The track name is spliced in from kTrackName, so the operation, the checks and the simulator
    // lookups all use one name.
    const std::string operation = std::string(R"({"operationType":"track","action":"create","name":")") + kTrackName
                                  + R"(","type":"AudioTrack","format":"Mono","timebase":"Samples",)"
                                  R"("preset":{"trackUpdateAction":"preset",)"
                                  R"("sound":{"trackUpdateAction":"sound","value":"Male Vocal"},)"
                                  R"("soundSubtype":{"trackUpdateAction":"soundSubtype","value":"default"},)"
                                  R"("adjective":{"trackUpdateAction":"adjective","value":"warmer"}}})";
    // processMessage is answered with status 200 and this body, its operations array holding the
    // single create-track operation.
    peers.backend.setAnswer("processMessage",
                             {200, R"({"thoughts":"Create a track","context":{"operations":[)" + operation
                                       + R"(],"message":"Created"},"cost":0.01,"time":1.5})"});
    answerWithServerCommand(voice, request, "call_server_1", answer);

    RunningApp app(*tandrel::test::desktop, options);
    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen(); }, 30s))
        << "the conversation opens on the voice peer\n" << app.output().toStdString();

    ASSERT_NO_FATAL_FAILURE(sendOnTheTextScreen(app, window, request));

    // The request must first reach the voice peer as a conversation item before the track and
    // backend checks mean anything.
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return userMessageHolding(voice, request).has_value(); }, 20s))
        << "the peer gets the typed request\n" << peerEvents(voice);
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return simulatorHasTrack(simulator, kTrackName); }, 30s))
        << simulator.stateJson() << "\n" << app.output().toStdString();
    // The backend's preset (subtype "default") is one of the shipped ones, and it reaches the track.
    EXPECT_TRUE(tandrel::test::waitUntil([&] {
        const auto track = simulatorTrack(simulator, kTrackName);
        // The preset the backend named (Male Vocal, warmer) must arrive on the track as this full
        // path.
        return track && track->value("track_preset", std::string()) == "Tandrel/Vocals/male vocal/Tracking/warmer/Male vocal";
    }, 30s)) << simulator.stateJson() << "\n" << app.output().toStdString();
    ASSERT_FALSE(peers.backend.requests().empty());
    bool asked = false;
    for (const auto& sent : peers.backend.requests())
        asked = asked || (sent.route == "processMessage" && sent.body.find(request) != std::string::npos);
    EXPECT_TRUE(asked) << "the backend reads the user's own words";
    // The tool's output goes back to the service, and the service's answer shows in the list.
    EXPECT_TRUE(tandrel::test::waitUntil([&] {
        // The call id matches the one given to answerWithServerCommand, so this output belongs to
        // the scripted server-command call.
        for (const auto& event : voice.events())
            if (event.type == "conversation.item.create" && event.text.find("function_call_output") != std::string::npos
                && event.text.find("call_server_1") != std::string::npos)
                return true;
        return false;
    }, 20s)) << app.output().toStdString();
    EXPECT_TRUE(app.waitForLine(QByteArray::fromStdString(answer), 20s)) << app.output().toStdString();
    settle(1s);
    screenshot(QStringLiteral("app-text-chat.png"));
    EXPECT_EQ(app.currentRoute(), QStringLiteral("/text")) << "the window stays the desktop one";
    expectCleanStart(app);
    // While the file cannot be read storedMessages gives -1, which keeps the wait going.
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return storedMessages(app) > 0; }, 10s))
        << "the conversation is kept in the chat store (" << storedMessages(app) << ")";

    pointAt(window, 0.857, 0.087); // the profile button
    // Again the menu gets time to open before Sign Out is pointed at.
    settle(800ms);
    pointAt(window, 0.882, 0.142); // "Sign Out"
    EXPECT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 30s)) << "at " << app.currentRoute().toStdString();
    // Both the channel and every live session must be gone, not just the data channel.
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return !voice.channelOpen() && voice.liveSessions() == 0; }, 20s))
        << "signing out ends the conversation";
    // Zero rows means sign-out deleted the stored messages from the file itself.
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return storedMessages(app) == 0; }, 10s))
        << "signing out empties the chat store (" << storedMessages(app) << ")";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
