// Start-up problems that stop nothing, as the user meets them: one line in the window, and a log
// that says what to do.
#include "RunningApp.h"
#include "UnderXSteps.h"

#include "authemulator/AuthEmulatorProcess.h"
#include "support/TestSupport.h"
#include "support/desktop/DesktopTestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace std::chrono_literals;
using tandrel::test::RunningApp;

namespace {

// The program on a data folder of the test's own, every service it would reach unreachable.
RunningApp::Options withDataAndNoServices(const QTemporaryDir& data)
{
    // Only the environment is set, and assigning the braced list replaces the whole map rather
    // than adding to it.
    RunningApp::Options options;
    options.environment = {
        {QStringLiteral("XDG_DATA_HOME"), data.path()},
        {QStringLiteral("TANDREL_FIREBASE_DEV_API_KEY"), QStringLiteral("fake-api-key")},
        {QStringLiteral("TANDREL_FIREBASE_DEV_PROJECT_ID"),
         QString::fromLatin1(tandrel::authemulator::AuthEmulatorProcess::projectId)},
        {QStringLiteral("TANDREL_AUTH_EMULATOR_HOST"), QStringLiteral("127.0.0.1:9")},
        {QStringLiteral("TANDREL_REALTIME_BASE_URL"), QStringLiteral("http://127.0.0.1:9")},
    };
    return options;
}

} // namespace

TEST(ProgramUnderX, AStoreThatCannotOpenAndAWrongConfigFieldShowOneLineAndTheLogSaysWhatToDo)
{
    REQUIRE_DESKTOP();
    // The program's data folder, made here: a folder stands where the store's file should be,
    // and the configuration has one field of the wrong type.
    QTemporaryDir data;
    // mkpath makes a directory at the very path of the store's database file, so the store cannot
    // open its file there; it also makes the Tandrel folder that the configuration file is written
    // into next.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Tandrel/yox_database.sqlite")));
    QFile config(data.filePath(QStringLiteral("Tandrel/yox-config.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Apart from prettyLogs, which holds a string, the text is one well-formed JSON object, so the
    // reading gets as far as that field.
    config.write(R"({"environment": "localhost", "prettyLogs": "yes"})");
    // Closing flushes the bytes to disk before the program is started and reads them.
    config.close();

    const RunningApp::Options options = withDataAndNoServices(data);
    RunningApp app(*tandrel::test::desktop, options);
    ASSERT_GT(app.pid(), 0);
    // Reaching the sign-in route shows that start-up went on despite both problems.
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 60s)) << app.output().toStdString();
    ASSERT_TRUE(app.waitForLine("NOTICE ", 30s)) << app.output().toStdString();
    // Both problems, in the one line (whichever came first leads).
    ASSERT_TRUE(tandrel::test::waitUntil(
        [&] {
            // Each try takes the latest NOTICE line, from its start to the next newline, so a
            // later notice that gathers both problems replaces an earlier one; for output "NOTICE
            // A\nNOTICE A; B\n" the line checked is "NOTICE A; B".
            const QByteArray out = app.output();
            const auto at = out.lastIndexOf("NOTICE ");
            const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
            return line.contains("Chat history cannot be saved") && line.contains("configuration could not be read");
        },
        30s))
        << app.output().toStdString();

    const QByteArray output = app.output();
    // Each problem is logged with its own cause and its own To fix advice.
    EXPECT_TRUE(output.contains("Cannot open the chat store at ")) << output.toStdString();
    EXPECT_TRUE(output.contains("To fix: make sure the folder exists and is writable")) << output.toStdString();
    EXPECT_TRUE(output.contains("The configuration field prettyLogs")) << output.toStdString();
    EXPECT_TRUE(output.contains("To fix: correct or remove the field")) << output.toStdString();
    // The store that cannot open must not show up as a failure to build the program's parts.
    EXPECT_FALSE(output.contains("Error while DI construction")) << output.toStdString();

    QThread::msleep(500); // the page's entry slide
    tandrel::test::processEvents();
    tandrel::test::underx::screenshot(QStringLiteral("app-notice-line.png"));

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0)) << app.output().toStdString();
}

TEST(ProgramUnderX, AConfigurationFileOfGarbageShowsTheLineAndTheLogNamesTheFile)
{
    REQUIRE_DESKTOP();
    QTemporaryDir data;
    // Only the Tandrel folder is made here, with no directory blocking the store, so the
    // configuration file is the one problem.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Tandrel")));
    const QString path = data.filePath(QStringLiteral("Tandrel/yox-config.json"));
    QFile config(path);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // This is not JSON at all, so the whole file fails to read rather than one field.
    config.write("this is not a configuration {");
    config.close();

    const RunningApp::Options options = withDataAndNoServices(data);
    RunningApp app(*tandrel::test::desktop, options);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 60s)) << app.output().toStdString();
    ASSERT_TRUE(app.waitForLine("NOTICE ", 30s)) << app.output().toStdString();

    const QByteArray output = app.output();
    const QByteArray notice = output.mid(output.lastIndexOf("NOTICE "));
    EXPECT_TRUE(notice.left(notice.indexOf('\n')).contains("configuration could not be read")) << output.toStdString();
    // The log line names the exact file, and a count of one means the failure is logged once, not
    // on every read.
    const QByteArray logged = "The configuration file " + path.toUtf8() + " could not be read";
    EXPECT_EQ(output.count(logged), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("To fix: make it one JSON object")) << output.toStdString();

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0)) << app.output().toStdString();
}
