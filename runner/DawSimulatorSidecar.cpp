#include "DawSimulatorSidecar.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace tandrel::runner {

namespace {

bool fail(std::string* problem, std::string reason)
{
    if (problem)
        *problem = std::move(reason);
    return false;
}

} // namespace

DawSimulatorSidecar::~DawSimulatorSidecar()
{
    stop();
}

bool DawSimulatorSidecar::start(const std::string& program, std::chrono::milliseconds limit, std::string* problem)
{
    const QString path = QString::fromStdString(program);
    if (!QFileInfo(path).isExecutable())
        return fail(problem, "no simulator at " + program);
    m_process.setProgram(path);
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--watch-stdin")});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QIODevice::ReadWrite);
    if (!m_process.waitForStarted(static_cast<int>(limit.count())))
        return fail(problem, "the simulator did not start: " + m_process.errorString().toStdString());

    // Its first line names the port: "LISTENING <port>".
    const QDeadlineTimer deadline(limit);
    QByteArray line;
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    if (m_process.canReadLine())
        line = m_process.readLine().trimmed();
    const QByteArray prefix = "LISTENING ";
    bool ok = false;
    const int port = line.startsWith(prefix) ? line.mid(prefix.size()).toInt(&ok) : 0;
    if (!ok || port <= 0) {
        stop();
        return fail(problem, "the simulator did not come up");
    }
    m_port = port;

    const QByteArray address = QByteArray::fromStdString(this->address());
    qputenv("TANDREL_PTSL_ADDRESS", address);
    qputenv("TANDREL_DAWSIM_CONTROL", address);
    // The osascript stand-in is built into "fakebin" beside the simulator.
    const QString standIns = QFileInfo(path).absolutePath() + QStringLiteral("/fakebin");
    if (QFileInfo(standIns + QStringLiteral("/osascript")).isExecutable()) {
        const QByteArray searchPath = qgetenv("PATH");
        const QByteArray folder = standIns.toLocal8Bit();
        qputenv("PATH", searchPath.isEmpty() ? folder : folder + ":" + searchPath);
    }
    return true;
}

void DawSimulatorSidecar::stop()
{
    m_port.reset();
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
