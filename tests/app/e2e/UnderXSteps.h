#pragma once

// The steps the program-level cases share: the loopback peers, clicks and typing on the test
// display, and signing in through the screen with a fresh account of the auth emulator.

#include "RunningApp.h"

#include "authemulator/AuthEmulatorProcess.h"
#include "dawsim/DawSimProcess.h"
#include "fakebackend/FakeBackend.h"
#include "fakerealtime/FakeRealtime.h"
#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>

namespace tandrel::test::underx {

using namespace std::chrono_literals;


// Fails the case, with the reason, when the program's display did not come up.
#define REQUIRE_DESKTOP()                                                                                  \
    do {                                                                                                   \
        if (!tandrel::test::desktop)                                                                       \
            GTEST_FAIL() << "no X display for the program: " << tandrel::test::noDesktopReason;            \
    } while (false)

// Start-up builds the whole container (configuration, sign-in service, DAW presets) on a shared
// machine: generous bounds, never a figure checked.
constexpr auto kStartLimit = 60s;

// Lets the program settle (a page slides in, a menu opens) where there is nothing to wait for.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(800))
{
    tandrel::test::waitUntil([] { return false; }, time);
}

// Saves the display into the screenshots folder under `name` and gives the picture.
inline QImage screenshot(const QString& name)
{
    // The whole display: the program is another process, so its window is grabbed from the screen.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(tandrel::test::screenshotDir() + "/" + name)) << name.toStdString();
    return shot.toImage();
}

// The loopback peers every run gets: the backend on a free port, named to the program as the
// staging deployment's origin, the realtime peer, and a sign-in address (the emulator's, or a
// closed port).
struct Peers {
    tandrel::fakebackend::FakeBackend backend;
    tandrel::fakerealtime::FakeRealtime realtime;
    QString authHost = QStringLiteral("127.0.0.1:9");
    // The realtime service's origin; the WebSocket peer's unless a case brings a voice peer.
    QString realtimeBaseUrl;

    RunningApp::Options options(QStringList arguments = {}) const
    {
        RunningApp::Options options;
        options.arguments = std::move(arguments);
        options.configDocument = R"({"environment": "staging"})";
        options.environment = {
            {QStringLiteral("TANDREL_API_STAGING_URL"), QStringLiteral("http://127.0.0.1:%1").arg(backend.port())},
            {QStringLiteral("TANDREL_FIREBASE_DEV_API_KEY"), QStringLiteral("fake-api-key")},
            {QStringLiteral("TANDREL_FIREBASE_DEV_PROJECT_ID"),
             QString::fromLatin1(tandrel::authemulator::AuthEmulatorProcess::projectId)},
            {QStringLiteral("TANDREL_AUTH_EMULATOR_HOST"), authHost},
            {QStringLiteral("TANDREL_REALTIME_BASE_URL"),
             realtimeBaseUrl.isEmpty() ? QStringLiteral("http://127.0.0.1:%1").arg(realtime.port()) : realtimeBaseUrl},
        };
        return options;
    }
};

// The program works on the test's own simulator, so the test can read what it holds: an address
// in TANDREL_PTSL_ADDRESS keeps the program from starting another.
inline void useSimulator(RunningApp::Options& options, const tandrel::dawsim::DawSimProcess& simulator)
{
    const QString address = QString::fromStdString(simulator.address());
    options.environment.insert(QStringLiteral("TANDREL_PTSL_ADDRESS"), address);
    options.environment.insert(QStringLiteral("TANDREL_DAWSIM_CONTROL"), address);
    options.environment.insert(QStringLiteral("PATH"), QString::fromStdString(tandrel::test::binDir()) + "/fakebin:"
                                                           + qEnvironmentVariable("PATH"));
}

// The simulator's record of the track of that name, when it has one.
inline std::optional<tandrel::fakerealtime::Json> simulatorTrack(tandrel::dawsim::DawSimProcess& simulator,
                                                                 const std::string& name)
{
    const auto state = tandrel::fakerealtime::Json::parse(simulator.stateJson(), nullptr, false);
    if (!state.is_object() || !state.contains("tracks") || !state["tracks"].contains("tracks"))
        return std::nullopt;
    for (const auto& track : state["tracks"]["tracks"])
        if (track.value("name", std::string()) == name)
            return track;
    return std::nullopt;
}

inline void expectCleanStart(RunningApp& app)
{
    const QByteArray output = app.output();
    EXPECT_FALSE(output.contains("Qt error: ")) << output.toStdString();
    EXPECT_FALSE(output.contains("Error while DI construction")) << output.toStdString();
}

// An account made straight on the emulator, as a sign-up elsewhere would have.
inline bool createAccount(const tandrel::authemulator::AuthEmulatorProcess& emulator, const QString& email, const QString& password)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:signUp?key=fake-api-key")
                                     .arg(QString::fromStdString(emulator.hostAndPort()))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(10000);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                                      {QStringLiteral("password"), password},
                                                      {QStringLiteral("returnSecureToken"), true}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply* reply = network.post(request, body);
    tandrel::test::waitUntil([&] { return reply->isFinished(); }, 15s);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status == 200;
}

// A click at a place given as a share of the window's width and height: the sign-in screen scales
// with the window, so its fields keep these places at any size.
inline void pointAt(const QString& window, double x, double y, bool click = true)
{
    const QString geometry = tandrel::test::desktop->xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    int width = 0, height = 0;
    for (const QString& line : geometry.split('\n')) {
        if (line.startsWith(QStringLiteral("WIDTH=")))
            width = line.mid(6).toInt();
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            height = line.mid(7).toInt();
    }
    ASSERT_GT(width, 0);
    tandrel::test::desktop->xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                     QString::number(int(width * x)), QString::number(int(height * y))});
    if (click)
        tandrel::test::desktop->xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

inline void typeText(const QString& text)
{
    tandrel::test::desktop->xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// The account each signed-in case uses, made afresh in the emulator.
inline const QString kEmail = QStringLiteral("jane.doe@example.com");
inline const QString kPassword = QStringLiteral("correct-horse-42");

inline bool freshAccount(tandrel::authemulator::AuthEmulatorProcess& emulator)
{
    emulator.wipeAccounts();
    return createAccount(emulator, kEmail, kPassword);
}

// Types the account into the sign-in screen the program shows and presses "Log in"; the window's
// id, empty when the program has no window.
inline QString signInThroughTheScreen(RunningApp& app)
{
    const QString window = app.windowId(10s);
    if (window.isEmpty())
        return window;
    QThread::msleep(500); // the page's entry slide
    tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Places below the note that sign-in goes to the local emulator.
    pointAt(window, 0.5, 0.426); // e-mail
    typeText(kEmail);
    pointAt(window, 0.45, 0.524); // password (away from its eye button)
    typeText(kPassword);
    pointAt(window, 0.5, 0.673); // "Log in"
    return window;
}

// The cases that sign in through the screen: the auth emulator with a fresh account.
class SignedInProgramUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (auto reason = tandrel::authemulator::AuthEmulatorProcess::unavailableReason())
            GTEST_FAIL() << *reason;
        emulator.emplace();
        ASSERT_TRUE(freshAccount(*emulator));
    }

    QString authHost() const { return QString::fromStdString(emulator->hostAndPort()); }

    // Signs in through the emulator and talks to the voice peer as the realtime service.
    void aimAt(Peers& peers, const tandrel::voicepeer::VoicePeer& voice) const
    {
        peers.authHost = authHost();
        peers.realtimeBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(voice.port());
    }

    // From the program's start to "/talk" with the DAW connected; `window` is its window's id.
    void signIn(RunningApp& app, QString& window)
    {
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
        window = signInThroughTheScreen(app);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/talk"), 30s))
            << "at " << app.currentRoute().toStdString() << "\n" << app.output().toStdString();
        // The connection controller names the engine once connected.
        EXPECT_TRUE(app.waitForLine("Retrieved audio engine", 30s)) << app.output().toStdString();
    }

    std::optional<tandrel::authemulator::AuthEmulatorProcess> emulator;
};

// Once the typed request arrives the service answers with a server-command call and then, after
// its output, with `answer`; until then every turn (the greeting) gets the plain answer.
inline void answerWithServerCommand(tandrel::voicepeer::VoicePeer& voice, const std::string& request,
                                    const std::string& callId, const std::string& answer)
{
    voice.onEvent([&voice, request, callId, answer](const tandrel::voicepeer::RecordedEvent& event) {
        if (event.type != "conversation.item.create" || event.text.find(request) == std::string::npos)
            return;
        tandrel::voicepeer::ScriptedResponse call;
        call.calls.push_back({callId, "serverCommand", tandrel::fakerealtime::Json{{"prompt", request}}.dump()});
        tandrel::voicepeer::ScriptedResponse words;
        words.text = answer;
        voice.scriptResponses({call, words});
    });
}

// Goes to "/text" through the drawer's "Text me" tile (places in the 960 x 600 design the window
// scales), types `text` into the message field and sends it. A click the window did not take yet
// is made again, as a user would: with the drawer open the menu button's place is the drawer's
// top, so a second round still reaches the tile.
inline void sendOnTheTextScreen(RunningApp& app, const QString& window, const std::string& text)
{
    bool there = false;
    for (int round = 0; round < 3 && !there; ++round) {
        pointAt(window, 51.0 / 960, 52.5 / 600); // the menu button
        settle(600ms);
        pointAt(window, 150.0 / 960, 225.0 / 600);
        there = app.waitForRoute(QStringLiteral("/text"), 10s);
    }
    ASSERT_TRUE(there) << "at " << app.currentRoute().toStdString();
    settle(800ms);
    pointAt(window, 0.4, 0.925); // the message field
    typeText(QString::fromStdString(text));
    tandrel::test::desktop->xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// The seconds a figure lets the program idle: TANDREL_IDLE_SECONDS, else `fallback`.
inline int idleSeconds(int fallback = 20)
{
    const int given = qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS");
    return given > 0 ? given : fallback;
}

struct IdleFigures {
    qint64 residentKilobytes = 0;
    double cpuPercent = 0; // of one core
};

// Lets the program idle for `seconds`, then reads its resident memory and its CPU share meanwhile.
inline std::optional<IdleFigures> idleFigures(const RunningApp& app, int seconds)
{
    const auto cpuBefore = app.cpuMilliseconds();
    QElapsedTimer idle;
    idle.start();
    settle(std::chrono::seconds(seconds));
    const auto cpuAfter = app.cpuMilliseconds();
    const auto rss = app.residentKilobytes();
    if (!cpuBefore || !cpuAfter || !rss)
        return std::nullopt;
    return IdleFigures{*rss, 100.0 * double(*cpuAfter - *cpuBefore) / double(idle.elapsed())};
}

// Where the start-up time goes: when each step first showed in the program's output.
inline void printSteps(const RunningApp& app, std::initializer_list<const char*> steps)
{
    for (const char* step : steps)
        std::cout << "start to \"" << step << "\": " << app.millisecondsUntil(step).value_or(-1) << " ms\n";
}

} // namespace tandrel::test::underx
