#include "core/async/Detached.h"
#include "core/async/UncaughtErrors.h"
#include "core/crash/CrashReporter.h"
#include "core/errors/AppError.h"
#include "crashpeer/CrashPeer.h"
#include "FrameNames.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace tandrel;
using tandrel::crashpeer::CrashPeer;
using tandrel::crashpeer::PeerAnswer;

namespace {

CrashReporterOptions optionsFor(const std::string& dsn, const QTemporaryDir& pending)
{
    CrashReporterOptions options;
    options.dsn = dsn;
    options.release = "tandrel@9.9.9";
    options.environment = "test";
    options.pendingDirectory = pending.path().toStdString();
    options.stopGrace = std::chrono::milliseconds(0);
    return options;
}

[[gnu::noinline]] void giveUpOnSync()
{
    throw StateError("sync failed for session 12");
}

QCoro::Task<void> failingSync()
{
    giveUpOnSync();
    co_return;
}

bool isEventId(const Json& value)
{
    if (!value.is_string())
        return false;
    const auto text = value.get<std::string>();
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

QStringList crashFiles(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("*.crash")}, QDir::Files);
}

} // namespace

TEST(CrashReporter, AnEscapedErrorIsSentAsOneFatalUnhandledEnvelope)
{
    test::LogCapture log;
    CrashPeer peer;
    QTemporaryDir pending;
    auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));
    ASSERT_TRUE(reporter->enabled());
    test::run(reporter->setUser({std::string("uid-1"), std::string("ada@example.com")}));

    runDetached(failingSync());

    ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 1; }));
    const auto& envelope = peer.envelopes().front();
    EXPECT_EQ(envelope.method, "POST");
    EXPECT_EQ(envelope.path, "/api/42/envelope/");
    EXPECT_EQ(envelope.headerValue("Content-Type"), "application/x-sentry-envelope");
    const std::string auth = envelope.headerValue("X-Sentry-Auth").value_or("");
    EXPECT_EQ(auth.rfind("Sentry sentry_version=7, sentry_client=tandrel.native/", 0), 0u) << auth;
    EXPECT_NE(auth.find("sentry_key=0123456789abcdef0123456789abcdef"), std::string::npos);

    ASSERT_TRUE(envelope.decoded);
    EXPECT_EQ(envelope.header["dsn"], peer.dsn());
    EXPECT_TRUE(envelope.header["sent_at"].is_string());
    EXPECT_EQ(envelope.header["sdk"]["name"], "tandrel.native");
    ASSERT_EQ(envelope.items.size(), 1u);
    EXPECT_EQ(envelope.items[0].header["type"], "event");
    EXPECT_EQ(envelope.items[0].header["content_type"], "application/json");

    const Json& event = envelope.items[0].payload;
    EXPECT_TRUE(isEventId(event["event_id"]));
    EXPECT_EQ(event["event_id"], envelope.header["event_id"]);
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["platform"], "native");
    EXPECT_EQ(event["release"], "tandrel@9.9.9");
    EXPECT_EQ(event["environment"], "test");
    EXPECT_EQ(event["server_name"], QSysInfo::machineHostName().toStdString());
    EXPECT_EQ(event["user"], (Json{{"id", "uid-1"}, {"email", "ada@example.com"}}));
    const Json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "tandrel::StateError");
    EXPECT_EQ(exception["value"], "sync failed for session 12");
    EXPECT_EQ(exception["mechanism"], (Json{{"type", "background"}, {"handled", false}}));
    ASSERT_FALSE(exception["stacktrace"]["frames"].empty());
    for (const auto& frame : exception["stacktrace"]["frames"])
        EXPECT_TRUE(frame.contains("instruction_addr") && frame.contains("function")) << frame.dump();
    // The listed images name the frames of this program, from where the error was raised: that
    // function had returned long before the error reached the reporter.
    const auto names = test::frameNamesThroughImages(event);
    EXPECT_TRUE(test::anyNameContains(names, "giveUpOnSync")) << testing::PrintToString(names);

    // The reporter took it: the log stays quiet about it.
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 0) << log.text();

    // The application runs on: the next error is one more envelope.
    runDetached(failingSync());
    EXPECT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 2; }));
}

TEST(CrashReporter, EmptyDsnSendsAndQueuesNothing)
{
    test::LogCapture log;
    CrashPeer peer;
    QTemporaryDir pending;
    auto reporter = startCrashReporter(optionsFor("", pending));
    EXPECT_FALSE(reporter->enabled());

    runDetached(failingSync());
    EXPECT_FALSE(reporter->captureException(std::make_exception_ptr(StateError("x"))));
    test::processEvents();

    EXPECT_EQ(reporter->pending(), 0u);
    EXPECT_TRUE(peer.envelopes().empty());
    EXPECT_TRUE(crashFiles(pending).isEmpty());
    EXPECT_EQ(log.countLinesStartingWith("Uncaught error"), 1); // the default handler still logs
}

TEST(CrashReporter, MalformedDsnDisablesWithOneWarning)
{
    test::LogCapture log;
    QTemporaryDir pending;
    auto reporter = startCrashReporter(optionsFor("https://example.io/not-a-project", pending));
    EXPECT_FALSE(reporter->enabled());
    EXPECT_FALSE(reporter->captureException(std::make_exception_ptr(StateError("x"))));
    EXPECT_EQ(log.countLinesStartingWith("Crash reporter disabled"), 1) << log.text();
}

TEST(CrashReporter, SilentServiceNeverHoldsUpCapture)
{
    CrashPeer peer;
    peer.setAnswer(PeerAnswer{200, std::nullopt, true});
    QTemporaryDir pending;
    auto options = optionsFor(peer.dsn(), pending);
    options.queueLimit = 3;
    auto reporter = startCrashReporter(options);

    // One goes out and hangs; the queue takes its limit and refuses the rest, all without waiting.
    int accepted = 0;
    for (int i = 0; i < 10; ++i) {
        accepted += reporter->captureException(std::make_exception_ptr(StateError("e" + std::to_string(i)))) ? 1 : 0;
        if (i == 0) {
            ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 1; }));
        }
    }
    EXPECT_EQ(accepted, 4);
    EXPECT_EQ(reporter->pending(), 4u);
    EXPECT_EQ(peer.envelopes().size(), 1u);
}

TEST(CrashReporter, RateLimitPausesSending)
{
    // However far off the service puts the end of the pause, the reporter's clock holds it.
    const std::string asked[] = {"3600", "9223372036854775807", "Fri, 31 Dec 9999 23:59:59 GMT"};
    for (const auto& retryAfter : asked) {
        CrashPeer peer;
        PeerAnswer answer{429, std::nullopt, false};
        answer.retryAfterText = retryAfter;
        peer.setAnswer(answer);
        QTemporaryDir pending;
        auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));

        ASSERT_TRUE(reporter->captureException(std::make_exception_ptr(StateError("first"))));
        ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 1 && reporter->pending() == 0; }));
        EXPECT_FALSE(reporter->captureException(std::make_exception_ptr(StateError("second")))) << retryAfter;
    }
}

TEST(CrashReporter, ARateLimitPausesAsAskedUpToAnHour)
{
    using std::chrono::seconds;
    const struct {
        const char* retryAfter;
        seconds pause;
    } cases[] = {
        {"120", seconds(120)},
        {"3600", seconds(3600)},
        {"3601", seconds(3600)},
        {"9223372036854775807", seconds(3600)},
        {"99999999999999999999", seconds(3600)},
        {"Fri, 31 Dec 9999 23:59:59 GMT", seconds(3600)},
        {"Wed, 21 Oct 2015 07:28:00 GMT", seconds(60)}, // no wait named: the reporter's own
        {"0", seconds(60)},
        {"soon", seconds(60)},
        {"", seconds(60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rateLimitPause(QByteArray(c.retryAfter)), c.pause) << "\"" << c.retryAfter << "\"";
}

TEST(CrashReporter, AFailedSendLogsOneWarning)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        bool peerUp;
        const char* warning;
    };
    const std::vector<Case> cases{
        {"the service fails", PeerAnswer{500, std::nullopt, false}, true, "Crash report not sent (HTTP 500)"},
        {"nobody listens", PeerAnswer{}, false, "Crash report not sent (ConnectionRefusedError)"},
        {"the service takes it", PeerAnswer{}, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        QTemporaryDir pending;
        auto peer = std::make_unique<CrashPeer>();
        peer->setAnswer(c.answer);
        const std::string dsn = peer->dsn();
        if (!c.peerUp)
            peer.reset();
        auto reporter = startCrashReporter(optionsFor(dsn, pending));
        ASSERT_TRUE(reporter->captureException(std::make_exception_ptr(StateError("lost"))));
        ASSERT_TRUE(test::waitUntil([&] { return reporter->pending() == 0; }));
        EXPECT_EQ(log.countLinesStartingWith("Crash report not sent"), c.warning ? 1 : 0) << log.text();
        if (c.warning)
            EXPECT_TRUE(log.contains(c.warning)) << log.text();
        EXPECT_FALSE(log.contains("0123456789abcdef0123456789abcdef")) << "the key stays out of the log";
    }
}

TEST(CrashReporter, EventsCarryTheConfigurationsEnvironmentOnceItIsKnown)
{
    CrashPeer peer;
    QTemporaryDir pending;
    auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));
    ASSERT_TRUE(reporter->captureException(std::make_exception_ptr(StateError("before"))));
    setCrashReportEnvironment("staging");
    ASSERT_TRUE(reporter->captureException(std::make_exception_ptr(StateError("after"))));
    ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 2; }));
    EXPECT_EQ(peer.envelopes()[0].items.at(0).payload["environment"], "test");
    EXPECT_EQ(peer.envelopes()[1].items.at(0).payload["environment"], "staging");
}

TEST(CrashReporter, EnvelopeCarriesNoSecret)
{
    CrashPeer peer;
    QTemporaryDir pending;
    auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));
    const std::string text = "POST /message failed: Authorization: Bearer idtok-abcdefghijklmnop; "
                             R"(body {"email":"ada@example.com","password":"hunter2"} )"
                             "id_token=eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1aWQifQ.c2ln";
    reportUncaughtError(std::make_exception_ptr(FormatError(text)));

    ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 1; }));
    const std::string& body = peer.envelopes().front().body;
    for (const char* secret : {"idtok-abcdefghijklmnop", "hunter2", "eyJhbGciOiJSUzI1NiJ9"})
        EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    EXPECT_NE(body.find("POST /message failed"), std::string::npos);
}

TEST(CrashReporter, KeepsOnlyTheNewestCrashFilesAndDropsUnreadableOnes)
{
    CrashPeer peer;
    QTemporaryDir pending;
    const auto write = [&](const QString& name, const QByteArray& text, int age) {
        QFile file(pending.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-age);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(when, QFileDevice::FileModificationTime);
    };
    for (int i = 0; i < 12; ++i) {
        const QByteArray id = QByteArray::number(i).rightJustified(32, '0');
        write(QString::fromLatin1(id) + ".crash",
              "TANDREL-CRASH 1\nid " + id + "\ntime 1700000000000\nscope {\"release\":\"tandrel@old\"}\n"
              "mechanism signal\ntype SIGBUS\nvalue crash " + QByteArray::number(i) + "\nframe 0x10\n",
              100 - i);
    }
    write(QStringLiteral("garbage.crash"), "not a crash file", 1);

    auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));
    // Thirteen files: the three oldest go; of the ten left, the unreadable one is removed unsent.
    ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 9 && reporter->pending() == 0; }));
    std::vector<std::string> values;
    for (const auto& event : peer.events())
        values.push_back(event["exception"]["values"][0]["value"].get<std::string>());
    EXPECT_EQ(values.front(), "crash 3"); // oldest first
    EXPECT_EQ(values.back(), "crash 11");
    EXPECT_TRUE(crashFiles(pending).isEmpty());
}

namespace {

struct FatalCase {
    const char* mode;
    const char* type;
    const char* value;
    const char* mechanism;
    const char* raisedIn; // a function of the child the named frames include
};

void PrintTo(const FatalCase& c, std::ostream* out)
{
    *out << c.mode;
}

class FatalCrashTest : public ::testing::TestWithParam<FatalCase> {};

} // namespace

TEST_P(FatalCrashTest, IsWrittenByTheDyingProcessAndSentAtTheNextStart)
{
    const auto& c = GetParam();
    CrashPeer peer;
    QTemporaryDir pending;

    QProcess child;
    child.start(QStringLiteral(CRASH_CHILD_PROGRAM),
                {QString::fromStdString(peer.dsn()), pending.path(), QString::fromLatin1(c.mode)});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_EQ(crashFiles(pending).size(), 1) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(peer.envelopes().empty()); // nothing went out while it died

    auto reporter = startCrashReporter(optionsFor(peer.dsn(), pending));
    ASSERT_TRUE(test::waitUntil([&] { return peer.envelopes().size() == 1 && reporter->pending() == 0; }));
    const Json& event = peer.envelopes().front().items.at(0).payload;
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["release"], "tandrel@child");
    EXPECT_EQ(event["user"], (Json{{"id", "uid-7"}, {"email", "ada@example.com"}}));
    const Json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], c.type);
    EXPECT_EQ(exception["value"], c.value);
    EXPECT_EQ(exception["mechanism"], (Json{{"type", c.mechanism}, {"handled", false}}));
    EXPECT_FALSE(exception["stacktrace"]["frames"].empty());
    EXPECT_TRUE(crashFiles(pending).isEmpty()); // taken by the service: not sent twice

    // Under address-space randomisation only the image list makes the addresses readable: the
    // program's own image is listed with its build id, and through it the frames have names.
    bool childListed = false;
    for (const auto& image : event["debug_meta"]["images"]) {
        EXPECT_EQ(image["type"], "elf");
        if (image["code_file"] == CRASH_CHILD_PROGRAM) {
            childListed = true;
            EXPECT_EQ(image["code_id"], test::buildIdOnDisk(CRASH_CHILD_PROGRAM));
        }
    }
    EXPECT_TRUE(childListed) << event["debug_meta"].dump();
    const auto names = test::frameNamesThroughImages(event);
    EXPECT_TRUE(test::anyNameContains(names, c.raisedIn)) << testing::PrintToString(names);
}

INSTANTIATE_TEST_SUITE_P(Deaths, FatalCrashTest,
                         ::testing::Values(FatalCase{"terminate", "tandrel::StateError", "worker gave up", "terminate", "giveUpInWorker"},
                                           FatalCase{"signal", "SIGSEGV", "Segmentation fault", "signal", "crashHere"}));
