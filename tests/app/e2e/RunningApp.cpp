#include "RunningApp.h"

#include "support/PrivateHome.h"
#include "support/TestSupport.h"
#include "support/desktop/VirtualDesktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <map>

#include <unistd.h>

namespace tandrel::test {

RunningApp::RunningApp(const VirtualDesktop& desktop, const Options& options) : m_desktop(desktop)
{
    if (options.home.isEmpty())
        m_ownHome.emplace();
    m_home = options.home.isEmpty() ? m_ownHome->path() : options.home;
    const QString home = m_home;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Its bus address leads nowhere: the program keeps a sign-in in memory only.
    usePrivateHome(home, environment);
    if (!options.configDocument.isEmpty()) {
        QDir(home).mkpath(QStringLiteral("share/Tandrel"));
        QFile config(home + "/share/Tandrel/yox-config.json");
        if (config.open(QIODevice::WriteOnly))
            config.write(options.configDocument);
    }

    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(desktop.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TANDREL_TRACE_ROUTES"), QStringLiteral("1"));
    // No STUN server and loopback candidates only: the tests reach nothing beyond 127.0.0.1.
    environment.insert(QStringLiteral("TANDREL_STUN_SERVER"), QString());
    environment.insert(QStringLiteral("TANDREL_ICE_LOCAL_ADDRESS"), QStringLiteral("127.0.0.1"));
    // Whatever the test's own shell points at stays out of the program's way.
    for (const char* name : {"TANDREL_PTSL_ADDRESS", "TANDREL_DAWSIM_CONTROL", "TANDREL_NO_DAWSIM", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    for (auto it = options.environment.begin(); it != options.environment.end(); ++it) {
        if (it.value().isEmpty())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(home);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { readOutput(); });
    m_clock.start();
    m_process.start(QStringLiteral(TANDREL_PROGRAM), options.arguments);
    if (m_process.waitForStarted(10000))
        m_pid = m_process.processId();
}

RunningApp::~RunningApp()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    readOutput();
    // The program's whole log, per test and start (a case may start it more than once), for
    // reading after a run.
    const QString dir = QString::fromStdString(binDir()) + "/../test-logs";
    QDir().mkpath(dir);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(test ? test->name() : "unnamed");
    static std::map<QString, int> starts;
    const int start = ++starts[name];
    QFile log(dir + "/tandrel-" + name + (start > 1 ? QStringLiteral("-%1").arg(start) : QString()) + ".log");
    if (log.open(QIODevice::WriteOnly))
        log.write(m_output);
}

void RunningApp::readOutput()
{
    const QByteArray chunk = m_process.readAll();
    if (chunk.isEmpty())
        return;
    m_output += chunk;
    m_partialLine += chunk;
    qsizetype end;
    while ((end = m_partialLine.indexOf('\n')) >= 0) {
        m_lines.emplace_back(m_partialLine.left(end), m_clock.elapsed());
        m_partialLine.remove(0, end + 1);
    }
}

QByteArray RunningApp::output()
{
    readOutput();
    return m_output;
}

bool RunningApp::waitForLine(const QByteArray& part, std::chrono::milliseconds limit)
{
    return waitUntil([&] {
        readOutput();
        return millisecondsUntil(part).has_value();
    }, limit);
}

bool RunningApp::waitForRoute(const QString& location, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return currentRoute() == location; }, limit);
}

QString RunningApp::currentRoute()
{
    readOutput();
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
        if (it->first.startsWith("ROUTE "))
            return QString::fromUtf8(it->first.mid(6)).trimmed();
    return {};
}

std::optional<qint64> RunningApp::millisecondsUntil(const QByteArray& part) const
{
    for (const auto& [line, at] : m_lines)
        if (line.contains(part))
            return at;
    return std::nullopt;
}

QString RunningApp::windowId(std::chrono::milliseconds limit)
{
    QString id;
    waitUntil([&] {
        readOutput();
        const QStringList found = m_desktop.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--pid"), QString::number(m_pid)})
                                      .split('\n', Qt::SkipEmptyParts);
        if (!found.isEmpty())
            id = found.constLast().trimmed();
        return !id.isEmpty();
    }, limit);
    return id;
}

std::vector<qint64> RunningApp::children(const QString& name) const
{
    std::vector<qint64> found;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ..."; the name may hold spaces, so split after its last ')'.
        const auto open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray comm = text.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (rest.size() > 1 && comm == name.toUtf8() && rest[1].toLongLong() == m_pid && rest[0] != "Z")
            found.push_back(pid);
    }
    return found;
}

bool RunningApp::closeWindow()
{
    const QString id = windowId(std::chrono::seconds(5));
    if (id.isEmpty())
        return false;
    // The window manager's own close (Alt+F4 in openbox): WM_DELETE_WINDOW, as from the title bar.
    // xdotool's "windowclose" would destroy the window under the program instead.
    int exitCode = -1;
    m_desktop.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}, &exitCode);
    if (exitCode != 0)
        return false;
    m_desktop.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}, &exitCode);
    return exitCode == 0;
}

std::optional<int> RunningApp::waitForExit(std::chrono::milliseconds limit)
{
    const bool ended = waitUntil([&] {
        readOutput();
        return m_process.state() == QProcess::NotRunning;
    }, limit);
    readOutput();
    if (!ended || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

namespace {
QList<QByteArray> procFields(qint64 pid, const char* file)
{
    QFile stat(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(file)));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    return stat.readAll().simplified().split(' ');
}
} // namespace

std::optional<qint64> RunningApp::residentKilobytes() const
{
    const auto fields = procFields(m_pid, "statm"); // pages: size resident ...
    if (fields.size() < 2)
        return std::nullopt;
    return fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

std::optional<qint64> RunningApp::cpuMilliseconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name: state(0) ... utime(11) stime(12), in clock ticks.
    if (rest.size() < 13)
        return std::nullopt;
    const qint64 ticks = rest[11].toLongLong() + rest[12].toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace tandrel::test
