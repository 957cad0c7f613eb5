#include "DawSimulatorSidecar.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

namespace tandrel::runner {

namespace {

bool fail(std::string* problem, std::string reason)
{
    if (problem)
        *problem = std::move(reason);
    return false;
}

// A loopback port nobody listens on now: the kernel's pick for a socket bound to port 0,
// released at once for the simulator to bind a moment later. Should another program take it
// meanwhile, the simulator ends at once and the launch tries another.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// An environment variable as it was, to put back.
struct SavedVariable {
    const char* name;
    bool set;
    QByteArray value;

    explicit SavedVariable(const char* variable)
        : name(variable), set(qEnvironmentVariableIsSet(variable)), value(qgetenv(variable))
    {
    }
    void restore() const
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
};

constexpr int kPortAttempts = 3;

} // namespace

struct DawSimulatorSidecar::Launch {
    Outcome outcome;
    std::chrono::milliseconds limit{};
    int attemptsLeft = kPortAttempts - 1;
    bool settled = false;
    // Receives the process's signals while the launch waits; disconnected once it is settled.
    QObject context;
    QTimer deadline;
    SavedVariable address{"TANDREL_PTSL_ADDRESS"};
    SavedVariable control{"TANDREL_DAWSIM_CONTROL"};
    SavedVariable path{"PATH"};
};

DawSimulatorSidecar::DawSimulatorSidecar() = default;

DawSimulatorSidecar::~DawSimulatorSidecar()
{
    stop();
}

bool DawSimulatorSidecar::launch(const std::string& program, std::chrono::milliseconds limit, Outcome outcome,
                                 std::string* problem)
{
    const QString path = QString::fromStdString(program);
    if (!QFileInfo(path).isExecutable())
        return fail(problem, "no simulator at " + program);
    stop();
    m_launch = std::make_unique<Launch>();
    m_launch->outcome = std::move(outcome);
    m_launch->limit = limit;
    m_process.setProgram(path);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_launch->context, [this] { onOutput(); });
    QObject::connect(&m_process, &QProcess::finished, &m_launch->context, [this] { onEnded(); });
    if (!startOnPort(freeLoopbackPort(), limit, problem)) {
        closeLaunch();
        m_launch.reset();
        return false;
    }
    exportAddress(path, true);
    m_launch->deadline.setSingleShot(true);
    QObject::connect(&m_launch->deadline, &QTimer::timeout, &m_launch->context,
                     [this] { settle(false, "the simulator did not come up"); });
    m_launch->deadline.start(limit);
    return true;
}

bool DawSimulatorSidecar::startOnPort(int port, std::chrono::milliseconds limit, std::string* problem)
{
    if (port <= 0)
        return fail(problem, "no free loopback port");
    m_process.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--watch-stdin")});
    m_process.start(QIODevice::ReadWrite);
    // Only until the program runs (a few milliseconds), not until it listens.
    if (!m_process.waitForStarted(static_cast<int>(limit.count())))
        return fail(problem, "the simulator did not start: " + m_process.errorString().toStdString());
    m_port = port;
    return true;
}

void DawSimulatorSidecar::exportAddress(const QString& program, bool standIns)
{
    const QByteArray address = QByteArray::fromStdString(this->address());
    qputenv("TANDREL_PTSL_ADDRESS", address);
    qputenv("TANDREL_DAWSIM_CONTROL", address);
    if (!standIns)
        return;
    // The osascript stand-in is built into "fakebin" beside the simulator.
    const QString folder = QFileInfo(program).absolutePath() + QStringLiteral("/fakebin");
    if (QFileInfo(folder + QStringLiteral("/osascript")).isExecutable()) {
        const QByteArray searchPath = qgetenv("PATH");
        const QByteArray local = folder.toLocal8Bit();
        qputenv("PATH", searchPath.isEmpty() ? local : local + ":" + searchPath);
    }
}

void DawSimulatorSidecar::onOutput()
{
    if (!m_launch || m_launch->settled || !m_port)
        return;
    const QByteArray expected = "LISTENING " + QByteArray::number(*m_port);
    while (m_process.canReadLine()) {
        if (m_process.readLine().trimmed() == expected) {
            settle(true, {});
            return;
        }
    }
}

void DawSimulatorSidecar::onEnded()
{
    if (!m_launch || m_launch->settled)
        return;
    m_port.reset();
    if (m_launch->attemptsLeft <= 0) {
        settle(false, "the simulator did not come up");
        return;
    }
    // Most likely another program took the port first: another one, after the process has
    // finished reporting its end.
    --m_launch->attemptsLeft;
    QTimer::singleShot(0, &m_launch->context, [this] {
        if (!m_launch || m_launch->settled)
            return;
        std::string problem;
        if (!startOnPort(freeLoopbackPort(), m_launch->limit, &problem)) {
            settle(false, problem);
            return;
        }
        exportAddress(m_process.program(), false);
    });
}

void DawSimulatorSidecar::closeLaunch()
{
    m_launch->settled = true;
    m_launch->deadline.stop();
    QObject::disconnect(&m_process, nullptr, &m_launch->context, nullptr);
}

void DawSimulatorSidecar::settle(bool up, const std::string& problem)
{
    if (!m_launch || m_launch->settled)
        return;
    closeLaunch();
    if (!up) {
        stop();
        m_launch->address.restore();
        m_launch->control.restore();
        m_launch->path.restore();
    }
    // Copied first: the outcome may start another launch, which replaces this one.
    const Outcome outcome = m_launch->outcome;
    if (outcome)
        outcome(up, problem);
}

void DawSimulatorSidecar::stop()
{
    m_port.reset();
    // Stopped while waiting: nobody hears of it any more.
    if (m_launch && !m_launch->settled)
        closeLaunch();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

bool DawSimulatorSidecar::running() const
{
    return m_process.state() == QProcess::Running;
}

std::string DawSimulatorSidecar::address() const
{
    return m_port ? "127.0.0.1:" + std::to_string(*m_port) : std::string();
}

} // namespace tandrel::runner
