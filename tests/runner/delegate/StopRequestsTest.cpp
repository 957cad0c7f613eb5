// A stop request that comes while the program is still starting.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

// Whether the process has a handler of its own for SIGTERM (Linux's view of it).
bool catchesStopRequests(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Processes that carry `tag` in their environment: the program's children.
int processesTagged(const QByteArray& tag)
{
    int count = 0;
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile environment(QStringLiteral("/proc/") + entry + QStringLiteral("/environ"));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(tag))
            ++count;
    }
    return count;
}

} // namespace

TEST(Runner, AStopRequestWhileStartingEndsTheProgramWithZeroAndLeavesNoSimulator)
{
    // Sent a tenth of a second after the start, and a little later, when the simulator may
    // already be starting. A machine so loaded that the program has not reached its first line
    // by then is waited for: nothing can take a request before that.
    for (const int afterMs : {100, 400}) {
        SCOPED_TRACE(afterMs);
        const QByteArray tag = "TANDREL_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("TANDREL_PTSL_ADDRESS"));
        environment.remove(QStringLiteral("TANDREL_NO_DAWSIM"));
        environment.insert(QString::fromLatin1(tag.split('=')[0]), QString::fromLatin1(tag.split('=')[1]));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(RUNNER_CHILD_PROGRAM), {QStringLiteral("--stay")});
        ASSERT_TRUE(child.waitForStarted());
        QThread::msleep(afterMs);
        ASSERT_TRUE(tandrel::test::waitUntil([&] { return catchesStopRequests(child.processId()); },
                                             std::chrono::seconds(30)));

        child.terminate();
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(processesTagged(tag), 0) << "a simulator outlived the program";
    }
}
