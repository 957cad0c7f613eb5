#include "RunningApp.h"

#include "authemulator/AuthEmulatorProcess.h"
#include "fakebackend/FakeBackend.h"
#include "fakerealtime/FakeRealtime.h"
#include "support/TestSupport.h"
#include "support/desktop/VirtualDesktop.h"

#include <gtest/gtest.h>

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

namespace tandrel::test {
extern VirtualDesktop* desktop;
extern std::string noDesktopReason;
} // namespace tandrel::test

using namespace std::chrono_literals;
using tandrel::test::RunningApp;

namespace {

#define REQUIRE_DESKTOP()                                                                                  \
    do {                                                                                                   \
        if (!tandrel::test::desktop)                                                                       \
            GTEST_SKIP() << tandrel::test::noDesktopReason;                                                \
    } while (false)

// Start-up builds the whole container (configuration, sign-in service, DAW presets) on a shared
// machine: generous bounds, never a figure checked.
constexpr auto kStartLimit = 60s;

void screenshot(const QString& name)
{
    const QString dir = QString::fromStdString(tandrel::test::binDir()) + "/../screenshots";
    QDir().mkpath(dir);
    // The whole display: the program is another process, so its window is grabbed from the screen.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(dir + "/" + name)) << name.toStdString();
}

// The loopback peers every run gets: the backend on the port the "localhost" environment names
// (when free), the realtime peer, and a sign-in address (the emulator's, or a closed port).
struct Peers {
    std::unique_ptr<tandrel::fakebackend::FakeBackend> backend;
    tandrel::fakerealtime::FakeRealtime realtime;
    QString authHost = QStringLiteral("127.0.0.1:9");

    Peers()
    {
        try {
            backend = std::make_unique<tandrel::fakebackend::FakeBackend>(8000);
        } catch (const std::exception& error) {
            std::cerr << "No fake backend on 127.0.0.1:8000 (" << error.what() << "); the program runs without one\n";
        }
    }

    RunningApp::Options options(QStringList arguments = {}) const
    {
        RunningApp::Options options;
        options.arguments = std::move(arguments);
        options.configDocument = R"({"environment": "localhost"})";
        options.environment = {
            {QStringLiteral("TANDREL_FIREBASE_DEV_API_KEY"), QStringLiteral("fake-api-key")},
            {QStringLiteral("TANDREL_FIREBASE_DEV_PROJECT_ID"),
             QString::fromLatin1(tandrel::authemulator::AuthEmulatorProcess::projectId)},
            {QStringLiteral("TANDREL_AUTH_EMULATOR_HOST"), authHost},
            {QStringLiteral("TANDREL_REALTIME_BASE_URL"), QStringLiteral("http://127.0.0.1:%1").arg(realtime.port())},
        };
        return options;
    }
};

void expectCleanStart(RunningApp& app)
{
    const QByteArray output = app.output();
    EXPECT_FALSE(output.contains("Qt error: ")) << output.toStdString();
    EXPECT_FALSE(output.contains("Error while DI construction")) << output.toStdString();
}

} // namespace

TEST(ProgramUnderX, StartsOnTheSignInScreenAndEndsWithZeroWhenItsWindowCloses)
{
    REQUIRE_DESKTOP();
    Peers peers;
    RunningApp app(*tandrel::test::desktop, peers.options());
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit))
        << "at " << app.currentRoute().toStdString() << "\n" << app.output().toStdString();
    ASSERT_FALSE(app.windowId(10s).isEmpty());
    QThread::msleep(500); // the page's entry slide
    tandrel::test::processEvents();
    screenshot(QStringLiteral("app-sign-in.png"));
    expectCleanStart(app);

    const auto simulators = app.children(QStringLiteral("dawsim"));
    ASSERT_EQ(simulators.size(), 1u) << "the simulator runs beside the program";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0)) << app.output().toStdString();
    EXPECT_TRUE(tandrel::test::waitUntil(
        [&] { return !QDir(QStringLiteral("/proc/%1").arg(simulators.front())).exists(); }, 10s))
        << "the simulator ends with the program";
}

namespace {

// An account made straight on the emulator, as a sign-up elsewhere would have.
bool createAccount(const tandrel::authemulator::AuthEmulatorProcess& emulator, const QString& email, const QString& password)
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
void pointAt(const QString& window, double x, double y, bool click = true)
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

void typeText(const QString& text)
{
    tandrel::test::desktop->xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

} // namespace

TEST(ProgramUnderX, SignsInWithTheUsersKeysToTheTalkScreenWithTheDawConnectedAndSignsOut)
{
    REQUIRE_DESKTOP();
    if (auto reason = tandrel::authemulator::AuthEmulatorProcess::unavailableReason())
        GTEST_SKIP() << *reason;
    tandrel::authemulator::AuthEmulatorProcess emulator;
    emulator.wipeAccounts();
    const QString email = QStringLiteral("jane.doe@example.com");
    const QString password = QStringLiteral("correct-horse-42");
    ASSERT_TRUE(createAccount(emulator, email, password));

    Peers peers;
    peers.authHost = QString::fromStdString(emulator.hostAndPort());
    RunningApp app(*tandrel::test::desktop, peers.options());
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    const QString window = app.windowId(10s);
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500); // the page's entry slide
    tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});

    pointAt(window, 0.5, 0.386); // e-mail
    typeText(email);
    pointAt(window, 0.45, 0.484); // password (away from its eye button)
    typeText(password);
    pointAt(window, 0.5, 0.635); // "Log in"

    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/talk"), 30s))
        << "at " << app.currentRoute().toStdString() << "\n" << app.output().toStdString();
    // The indicator follows the connection controller, which names the engine once connected.
    EXPECT_TRUE(app.waitForLine("Retrieved audio engine", 30s)) << app.output().toStdString();
    // The screen hears of the DAW from the controller's next periodic check (every two seconds).
    tandrel::test::waitUntil([] { return false; }, 3s);
    // Over the connection indicator, so the picture shows its tooltip with the DAW's state.
    pointAt(window, 0.818, 0.087, false);
    tandrel::test::waitUntil([] { return false; }, 1500ms);
    screenshot(QStringLiteral("app-talk.png"));
    EXPECT_FALSE(app.output().contains(password.toUtf8())) << "the password is in no log line";
    expectCleanStart(app);

    pointAt(window, 0.857, 0.087); // the profile button
    tandrel::test::waitUntil([] { return false; }, 800ms);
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
    RunningApp app(*tandrel::test::desktop, peers.options({QStringLiteral("--no-dawsim")}));
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    // The controller gives up after its hundred readiness checks a second apart.
    EXPECT_TRUE(app.waitForLine("Failed to connect to DAW", 180s)) << app.output().toStdString();
    EXPECT_TRUE(app.children(QStringLiteral("dawsim")).empty());
    EXPECT_FALSE(app.output().contains("Retrieved audio engine"));

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}

// Report only: the figures depend on the machine and its load, so nothing is checked; they go to
// the test's output and its XML properties.
TEST(ProgramUnderX, StartUpAndIdleFigures)
{
    REQUIRE_DESKTOP();
    const int idleSeconds = qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS")
                                : 20;
    Peers peers;
    RunningApp app(*tandrel::test::desktop, peers.options());
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    const auto firstFrame = app.millisecondsUntil("FIRST_FRAME");
    const auto signIn = app.millisecondsUntil("ROUTE /auth");
    const auto appStarted = app.millisecondsUntil("App started");
    const auto firstRoute = app.millisecondsUntil("ROUTE ");
    ASSERT_TRUE(firstFrame && signIn);

    const auto cpuBefore = app.cpuMilliseconds();
    QElapsedTimer idle;
    idle.start();
    tandrel::test::waitUntil([] { return false; }, std::chrono::seconds(idleSeconds));
    const auto cpuAfter = app.cpuMilliseconds();
    const auto rss = app.residentKilobytes();
    ASSERT_TRUE(cpuBefore && cpuAfter && rss);
    const double cpuPercent = 100.0 * double(*cpuAfter - *cpuBefore) / double(idle.elapsed());

    // Where the start-up time goes: the first time each step shows in the log.
    for (const char* step : {"DAW simulator on", "App started", "Registered 16 platform plug-ins", "No system keyring",
                             "Copy Presets: Deleted", "Registered processDAWCommand tool", "AudioDeviceRepositoryImpl init",
                             "AudioDeviceRepositoryImpl initialized"})
        std::cout << "start to \"" << step << "\": " << app.millisecondsUntil(step).value_or(-1) << " ms\n";
    std::cout << "start to log \"App started\": " << appStarted.value_or(-1) << " ms\n"
              << "start to first frame: " << *firstFrame << " ms\n"
              << "start to container built (first route): " << firstRoute.value_or(-1) << " ms\n"
              << "start to sign-in screen: " << *signIn << " ms\n"
              << "after " << idleSeconds << " s idle: RSS " << *rss / 1024 << " MB, CPU " << cpuPercent << " %\n";
    ::testing::Test::RecordProperty("firstFrameMs", int(*firstFrame));
    ::testing::Test::RecordProperty("signInScreenMs", int(*signIn));
    ::testing::Test::RecordProperty("idleRssKb", int(*rss));
    ::testing::Test::RecordProperty("idleCpuPermille", int(cpuPercent * 10));

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
