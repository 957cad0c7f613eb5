// The shipped program when the realtime service drops the voice conversation: the program says it
// is disconnected, connects again by itself after a second, and the new conversation answers.

#include "RunningApp.h"

#include "authemulator/AuthEmulatorProcess.h"
#include "fakebackend/FakeBackend.h"
#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"
#include "voicepeer/VoicePeer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <memory>

using namespace std::chrono_literals;
using tandrel::test::RunningApp;

namespace {

const QString kDropEmail = QStringLiteral("drop.test@example.com");
const QString kDropPassword = QStringLiteral("drop-and-back-77");

bool signUp(const tandrel::authemulator::AuthEmulatorProcess& emulator)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:signUp?key=fake-api-key")
                                     .arg(QString::fromStdString(emulator.hostAndPort()))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(10000);
    const QJsonObject account{{QStringLiteral("email"), kDropEmail},
                              {QStringLiteral("password"), kDropPassword},
                              {QStringLiteral("returnSecureToken"), true}};
    QNetworkReply* reply = network.post(request, QJsonDocument(account).toJson(QJsonDocument::Compact));
    tandrel::test::waitUntil([&] { return reply->isFinished(); }, 15s);
    const bool made = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    return made;
}

// Clicks (and types) at places given as shares of the window's size; the sign-in screen scales.
void typeAt(const QString& window, double x, double y, const QString& text = {})
{
    auto& desktop = *tandrel::test::desktop;
    int width = 0, height = 0;
    const QString geometry = desktop.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    for (const QString& line : geometry.split('\n')) {
        if (line.startsWith(QStringLiteral("WIDTH=")))
            width = line.mid(6).toInt();
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            height = line.mid(7).toInt();
    }
    ASSERT_GT(width, 0);
    desktop.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(int(width * x)),
                     QString::number(int(height * y))});
    desktop.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    if (!text.isEmpty())
        desktop.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

int sessionsGreeted(const tandrel::voicepeer::VoicePeer& peer)
{
    int greetings = 0;
    for (const auto& event : peer.events())
        greetings += event.type == "conversation.item.create" && event.text.find("\"Hello\"") != std::string::npos;
    return greetings;
}

} // namespace

TEST(ReconnectingProgramUnderX, ADroppedConversationShowsDisconnectedAndComesBackByItself)
{
    if (!tandrel::test::desktop)
        GTEST_SKIP() << tandrel::test::noDesktopReason;
    if (auto reason = tandrel::authemulator::AuthEmulatorProcess::unavailableReason())
        GTEST_SKIP() << *reason;
    tandrel::authemulator::AuthEmulatorProcess emulator;
    emulator.wipeAccounts();
    ASSERT_TRUE(signUp(emulator));
    tandrel::voicepeer::VoicePeer voice;
    // The backend hands out the client secret, on a free port named as the staging deployment.
    tandrel::fakebackend::FakeBackend backend;

    RunningApp::Options options;
    options.configDocument = R"({"environment": "staging"})";
    options.environment = {
        {QStringLiteral("TANDREL_API_STAGING_URL"), QStringLiteral("http://127.0.0.1:%1").arg(backend.port())},
        {QStringLiteral("TANDREL_FIREBASE_DEV_API_KEY"), QStringLiteral("fake-api-key")},
        {QStringLiteral("TANDREL_FIREBASE_DEV_PROJECT_ID"),
         QString::fromLatin1(tandrel::authemulator::AuthEmulatorProcess::projectId)},
        {QStringLiteral("TANDREL_AUTH_EMULATOR_HOST"), QString::fromStdString(emulator.hostAndPort())},
        {QStringLiteral("TANDREL_REALTIME_BASE_URL"), QStringLiteral("http://127.0.0.1:%1").arg(voice.port())},
    };
    RunningApp app(*tandrel::test::desktop, options);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 60s)) << app.output().toStdString();
    const QString window = app.windowId(10s);
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500); // the page's entry slide
    tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    typeAt(window, 0.5, 0.386, kDropEmail);
    typeAt(window, 0.45, 0.484, kDropPassword);
    typeAt(window, 0.5, 0.635); // "Log in"
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/talk"), 30s)) << app.output().toStdString();
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen() && sessionsGreeted(voice) == 1; }, 30s))
        << "the conversation opens and greets\n" << app.output().toStdString();
    ASSERT_TRUE(app.waitForLine("Connection state changed: OpenAiConnectionState.connected", 10s));

    // The service goes away: the program says so, and no longer shows a live conversation.
    voice.closeChannel();
    EXPECT_TRUE(app.waitForLine("OrchestratorAgent Conversation lost", 10s)) << app.output().toStdString();
    EXPECT_TRUE(app.waitForLine("Connection state changed: OpenAiConnectionState.disconnected", 10s))
        << app.output().toStdString();
    EXPECT_TRUE(app.waitForLine("Reconnecting in 1 seconds...", 10s)) << app.output().toStdString();

    // A second later the same road as at sign-in opens a new conversation, which greets again.
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen() && sessionsGreeted(voice) == 2; }, 30s))
        << "the conversation comes back\n" << app.output().toStdString();
    EXPECT_EQ(app.output().count("Connection state changed: OpenAiConnectionState.connected"), 2);
    EXPECT_FALSE(app.output().contains(kDropPassword.toUtf8()));
    int fetches = 0;
    for (const auto& request : backend.requests())
        fetches += request.route == "getSession";
    EXPECT_EQ(fetches, 1) << "the secret was still fresh: the reconnect reused it";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
