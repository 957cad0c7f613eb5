#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace tandrel::test {

class VirtualDesktop;

// The shipped program (build/bin/tandrel) in a child process on a test display, with a home and
// XDG folders of its own, and no session bus unless the case gives one (so no keyring of the machine
// is reached). It prints its locations ("ROUTE /talk") and its first frame
// ("FIRST_FRAME"), which this follows together with its log. Killed if still running at the end.
class RunningApp {
public:
    struct Options {
        QStringList arguments;
        // Added to (or, with an empty value, removed from) the test's environment.
        QMap<QString, QString> environment;
        // Written to the program's configuration file before it starts, when not empty.
        QByteArray configDocument;
        // A home kept across starts (it must outlive them); a temporary one of its own when empty.
        QString home;
    };

    RunningApp(const VirtualDesktop& desktop, const Options& options);
    ~RunningApp();

    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    qint64 pid() const { return m_pid; }
    // Everything the program printed so far, stdout and stderr in the order they came.
    QByteArray output();
    bool waitForLine(const QByteArray& part, std::chrono::milliseconds limit);
    bool waitForRoute(const QString& location, std::chrono::milliseconds limit);
    // The last location the program went to; empty before the first.
    QString currentRoute();
    // Milliseconds from the start to the first line holding `part`, when it came.
    std::optional<qint64> millisecondsUntil(const QByteArray& part) const;

    // The program's visible top-level window (X id as decimal text), empty when none shows yet.
    QString windowId(std::chrono::milliseconds limit);
    // Processes the program started itself, by name ("dawsim").
    std::vector<qint64> children(const QString& name) const;
    // Asks the window manager to close the program's window, as a user would.
    bool closeWindow();
    // The exit code, or nothing when it did not end normally in time.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);

    // Resident memory and CPU time (user + system, milliseconds) from /proc.
    std::optional<qint64> residentKilobytes() const;
    std::optional<qint64> cpuMilliseconds() const;

    QString home() const { return m_home; }

private:
    void readOutput();

    const VirtualDesktop& m_desktop;
    std::optional<QTemporaryDir> m_ownHome;
    QString m_home;
    QProcess m_process;
    qint64 m_pid = 0;
    QElapsedTimer m_clock;
    QByteArray m_output;
    QByteArray m_partialLine;
    std::vector<std::pair<QByteArray, qint64>> m_lines; // each line and when it came
};

} // namespace tandrel::test
