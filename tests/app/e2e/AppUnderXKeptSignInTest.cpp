#include "PrivateKeyring.h"
#include "RunningApp.h"
#include "UnderXSteps.h"

#include "authemulator/AccountRelay.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using tandrel::test::PrivateKeyring;
using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

// Files under `folder` that hold `text` anywhere, by path.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

// The program's starts share one home and one private keyring, as a user's runs share theirs.
class KeptSignInUnderX : public SignedInProgramUnderX {
protected:
    void SetUp() override
    {
        SignedInProgramUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string whyNot;
        keyring = PrivateKeyring::start(&whyNot);
        if (!keyring)
            GTEST_FAIL() << "No keyring for a kept sign-in: " << whyNot;
        peers.authHost = authHost();
    }

    RunningApp::Options options() const
    {
        RunningApp::Options options = peers.options();
        options.home = home.path();
        options.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring->busAddress());
        return options;
    }

    // The keyring's entries of the program (its service name).
    static QMap<QString, QString> programEntries() { return {{QStringLiteral("server"), QStringLiteral("Tandrel")}}; }
    std::optional<int> keptEntries() const { return keyring->itemsWith(programEntries()); }

    // Signs in through the screen, sees the sign-in kept in the keyring and quits.
    void signInAndQuit()
    {
        RunningApp app(*tandrel::test::desktop, options());
        QString window;
        ASSERT_NO_FATAL_FAILURE(signIn(app, window));
        EXPECT_TRUE(tandrel::test::waitUntil([&] { return keptEntries() == 1; }, 10s))
            << "the sign-in is kept in the keyring (" << keptEntries().value_or(-1) << " entries)\n"
            << app.output().toStdString();
        EXPECT_FALSE(app.output().contains("No system keyring")) << app.output().toStdString();
        ASSERT_TRUE(app.closeWindow());
        ASSERT_EQ(app.waitForExit(30s), std::optional<int>(0));

        // The refresh token is in the keyring only: in no file of the program's home, no log line.
        const auto secret = keyring->secretWith(programEntries());
        ASSERT_TRUE(secret.has_value());
        const QByteArray token = QJsonDocument::fromJson(*secret).object().value(QStringLiteral("refreshToken")).toString().toUtf8();
        ASSERT_GT(token.size(), 20) << "the kept sign-in holds the refresh token";
        EXPECT_EQ(filesHolding(home.path(), token), QStringList());
        EXPECT_FALSE(app.output().contains(token));
    }

    // A start with a kept sign-in: on the talk screen, the renewed sign-in in use, and the sign-in
    // screen never shown.
    void expectSignedInStart(RunningApp& app)
    {
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/talk"), kStartLimit)) << app.output().toStdString();
        ASSERT_TRUE(app.waitForLine(kSignedInLine, 30s)) << app.output().toStdString();
        EXPECT_TRUE(app.waitForLine("Retrieved audio engine", 30s)) << app.output().toStdString();
        EXPECT_FALSE(app.output().contains("ROUTE /auth")) << app.output().toStdString();
        EXPECT_EQ(app.currentRoute(), QStringLiteral("/talk"));
    }

    // What the program logs once the backend has answered the kept user (with their renewed token).
    static constexpr const char* kSignedInLine = "User profile synced from server";
    // What the program logs when a renewal failed for want of the service.
    static constexpr const char* kRenewalGaveUpLine = "The sign-in could not be renewed now";

    Peers peers;
    QTemporaryDir home;
    std::unique_ptr<PrivateKeyring> keyring;
};

} // namespace

TEST_F(KeptSignInUnderX, TheNextStartOpensSignedInOnTheTalkScreenUntilTheUserSignsOut)
{
    ASSERT_NO_FATAL_FAILURE(signInAndQuit());

    {
        RunningApp app(*tandrel::test::desktop, options());
        ASSERT_NO_FATAL_FAILURE(expectSignedInStart(app));
        const QString window = app.windowId(10s);
        ASSERT_FALSE(window.isEmpty());
        settle(1s);
        screenshot(QStringLiteral("app-talk-kept-sign-in.png"));
        expectCleanStart(app);

        tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        pointAt(window, 0.857, 0.087); // the profile button
        settle(800ms);
        pointAt(window, 0.882, 0.142); // "Sign Out"
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 30s)) << "at " << app.currentRoute().toStdString();
        EXPECT_TRUE(tandrel::test::waitUntil([&] { return keptEntries() == 0; }, 10s))
            << "signing out forgets the kept sign-in (" << keptEntries().value_or(-1) << " entries)";
        ASSERT_TRUE(app.closeWindow());
        EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
    }

    RunningApp app(*tandrel::test::desktop, options());
    EXPECT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit))
        << "signed out, the next start asks for the sign-in\n" << app.output().toStdString();
    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}

// The next start while the account service hangs: the kept user is on the talk screen before the
// renewal has given up, the sign-in screen never shows, and the sign-in stays kept.
TEST_F(KeptSignInUnderX, AStartWhileTheAccountServiceHangsOpensSignedInAndKeepsTheSignIn)
{
    ASSERT_NO_FATAL_FAILURE(signInAndQuit());

    tandrel::authemulator::AccountRelay relay(emulator->port());
    relay.hang();
    peers.authHost = QString::fromStdString(relay.hostAndPort());
    RunningApp app(*tandrel::test::desktop, options());
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/talk"), kStartLimit)) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains(kRenewalGaveUpLine)) << "the start waited on the renewal\n"
                                                            << app.output().toStdString();
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return relay.heldOrAnswered() >= 1; }, 30s))
        << "the kept sign-in is renewed meanwhile";
    EXPECT_FALSE(app.output().contains("ROUTE /auth")) << app.output().toStdString();
    EXPECT_EQ(app.currentRoute(), QStringLiteral("/talk"));
    EXPECT_EQ(keptEntries(), 1) << "an unanswered renewal keeps the sign-in";

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
