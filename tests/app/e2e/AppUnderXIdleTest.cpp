// The signed-in program with a live but silent conversation: every screen is reached by click and
// finds the services it asks the container for. Only when TANDREL_IDLE_SECONDS is set is what each
// screen costs while nobody does anything measured, over that many seconds a screen (10 or more
// for figures worth comparing), and reported to the output and the XML properties; the figures
// depend on the machine and its load, so none is checked.

#include "UnderXPlaces.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

// The times the program's threads were switched in, summed: how often something wakes it. Less
// swayed by the machine's load than the CPU time.
qint64 contextSwitches(qint64 pid)
{
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + "/" + task + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// CPU time (milliseconds) of each of the program's threads, by thread name: where the time goes.
std::map<QString, qint64> threadCpu(qint64 pid)
{
    std::map<QString, qint64> byName;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + "/" + task + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const auto open = text.indexOf('('), close = text.lastIndexOf(')');
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (open < 0 || close < open || rest.size() < 13)
            continue;
        byName[QString::fromUtf8(text.mid(open + 1, close - open - 1))] +=
            (rest[11].toLongLong() + rest[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
    }
    return byName;
}

class IdleUnderX : public SignedInProgramUnderX {
protected:
    // Lets the page finish arriving; when figures are asked for, takes the program's CPU share over
    // the window.
    void measure(RunningApp& app, const QString& screen)
    {
        settle(2s);
        if (!figuresAsked)
            return;
        // The pointer rests away from the window's buttons.
        tandrel::test::desktop->xdotool({QStringLiteral("mousemove"), QStringLiteral("1900"), QStringLiteral("1180")});
        settle(500ms);
        const auto threadsBefore = threadCpu(app.pid());
        const auto before = app.cpuMilliseconds();
        const qint64 switchesBefore = contextSwitches(app.pid());
        QElapsedTimer clock;
        clock.start();
        settle(std::chrono::seconds(windowSeconds));
        const auto after = app.cpuMilliseconds();
        // A thread that ends within the window takes its switches along: never below nothing.
        const qint64 wakeups = std::max<qint64>(0, contextSwitches(app.pid()) - switchesBefore) * 1000 / clock.elapsed();
        ASSERT_TRUE(before && after);
        const double percent = 100.0 * double(*after - *before) / double(clock.elapsed());
        std::cout << "idle CPU on " << screen.toStdString() << " over " << windowSeconds << " s: " << percent << " %, "
                  << wakeups << " wake-ups/s";
        // The busiest threads of the window.
        std::vector<std::pair<qint64, QString>> busiest;
        for (const auto& [name, ms] : threadCpu(app.pid())) {
            const auto earlier = threadsBefore.find(name);
            busiest.emplace_back(ms - (earlier == threadsBefore.end() ? 0 : earlier->second), name);
        }
        std::sort(busiest.rbegin(), busiest.rend());
        for (std::size_t i = 0; i < busiest.size() && i < 8 && busiest[i].first > 0; ++i)
            std::cout << (i == 0 ? " (" : ", ") << busiest[i].second.toStdString() << " " << busiest[i].first << " ms";
        std::cout << (busiest.empty() || busiest[0].first <= 0 ? "" : ")") << std::endl;
        QString property = screen;
        property.remove('/');
        ::testing::Test::RecordProperty("idleCpuPermille_" + property.toStdString(), int(percent * 10));
        ::testing::Test::RecordProperty("idleWakeupsPerSecond_" + property.toStdString(), int(wakeups));
    }

    const bool figuresAsked = qEnvironmentVariableIntValue("TANDREL_IDLE_SECONDS") > 0;
    const int windowSeconds = idleSeconds(3);
};

} // namespace

TEST_F(IdleUnderX, EveryScreenIsReachedByClickAndReachesItsServicesThroughTheProvider)
{
    // A live conversation that stays silent: the voice pipeline runs, nobody speaks.
    tandrel::voicepeer::VoicePeer voice;
    tandrel::voicepeer::VoicePeerBehaviour quiet;
    quiet.tone = false;
    voice.setBehaviour(quiet);
    Peers peers;
    aimAt(peers, voice);
    RunningApp app(*tandrel::test::desktop, peers.options());

    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
    ASSERT_NO_FATAL_FAILURE(measure(app, QStringLiteral("/auth")));

    QString window;
    ASSERT_NO_FATAL_FAILURE(signIn(app, window));
    EXPECT_TRUE(tandrel::test::waitUntil([&] { return voice.channelOpen(); }, 30s)) << "the conversation opens";
    ASSERT_NO_FATAL_FAILURE(measure(app, QStringLiteral("/talk")));

    for (const QString& route : {QStringLiteral("/text"), QStringLiteral("/history"), QStringLiteral("/news"),
                                 QStringLiteral("/settings/audio"), QStringLiteral("/talk")}) {
        SCOPED_TRACE(route.toStdString());
        // A click the drawer missed while it slid in is made again (the routes case checks the
        // drawer's clicks themselves).
        clickDrawerTile(window, route);
        if (!app.waitForRoute(route, 8s))
            clickDrawerTile(window, route);
        ASSERT_TRUE(app.waitForRoute(route, 15s)) << "at " << app.currentRoute().toStdString();
        ASSERT_NO_FATAL_FAILURE(measure(app, route));
    }

    pointAt(window, kMiniSwitch.x, kMiniSwitch.y);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/mini?useAnimation=false&miniDisplayMode=regular"), 15s))
        << "at " << app.currentRoute().toStdString();
    ASSERT_NO_FATAL_FAILURE(measure(app, QStringLiteral("/mini")));

    // The rings of talk and mini found the levels, and the mini buttons find the click guard, in
    // the container through the provider above them: each says so in the log when it cannot.
    pointAt(window, 88.0 / 200, 112.0 / 200); // the mini speaker button
    settle(1s);
    const QByteArray output = app.output();
    EXPECT_FALSE(output.contains("Audio levels are not available")) << output.toStdString();
    EXPECT_FALSE(output.contains("The click guard failed")) << output.toStdString();
    expectCleanStart(app);
    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
