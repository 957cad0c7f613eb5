/*
 * Starts one child process and suspends on a Wakeup until the child finishes, fails to start, or
 * the limit passes. Standard input is the null device. On timeout the child is killed and
 * TimeoutError is raised. If the child cannot start, AppError is raised. Otherwise the exit status
 * and both output channels are copied into a ProgramOutcome.
 */
#include "ProgramRunner.h"

#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace tandrel {

using namespace std::chrono_literals;

QCoro::Task<ProgramOutcome> ProgramRunner::run(std::string program, std::vector<std::string> arguments,
                                               std::chrono::milliseconds limit)
{
    QStringList argumentList;
    for (const auto& argument : arguments)
        argumentList.append(QString::fromStdString(argument));

    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(argumentList);
    // With the null device as input, a child that reads standard input sees end of input at once
    // instead of waiting for data.
    process.setStandardInputFile(QProcess::nullDevice());

    // One wake-up for both ways a run ends: it finished, or it never started (then Qt sends no
    // finished signal).
    Wakeup ended;
    QObject::connect(&process, &QProcess::finished, &ended, [&ended] { ended.wake(); });
    QObject::connect(&process, &QProcess::errorOccurred, &ended, [&ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended.wake();
    });

    process.start(QIODevice::ReadOnly);
    // start() can fail at once and leave the state NotRunning; then nothing is awaited, and the
    // FailedToStart check below raises.
    if (process.state() != QProcess::NotRunning) {
        const bool fired = co_await ended.wait(limit);
        // A missed wake-up with the state already NotRunning means the program ended just as the
        // limit ran out, so it counts as finished.
        if (!fired && process.state() != QProcess::NotRunning) {
            process.kill();
            // Gives the killed child up to five more seconds to end before the QProcess goes out
            // of scope.
            co_await ended.wait(5s);
            throw TimeoutError(program + " did not finish within "
                               + std::to_string(limit.count()) + " ms and was stopped");
        }
    }
    if (process.error() == QProcess::FailedToStart)
        throw AppError("Failed to start " + program + ": " + process.errorString().toStdString());

    ProgramOutcome outcome;
    // On CrashExit the exit code carries no meaning; the crashed flag tells callers to ignore it.
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    outcome.standardOutput.assign(out.constData(), static_cast<std::size_t>(out.size()));
    outcome.standardError.assign(err.constData(), static_cast<std::size_t>(err.size()));
    co_return outcome;
}

} // namespace tandrel
