/*
 * Sends the application's log to a runner.log in a temporary folder of its own for the object's
 * life, and reads that file back for tests. The constructor installs a test config at debug level
 * with file logging on and waits for the log service to start. The destructor resets the log
 * service and clears that config. Reads go through `text`, which reads the whole file again on
 * each call, so lines logged after an earlier read are included.
 */
#include "LogCapture.h"

#include "core/config/ConfigManager.h"
#include "core/log/LogService.h"
#include "support/TestSupport.h"

#include <fstream>
#include <sstream>

namespace tandrel::test {

// m_dir is declared before m_path, so the temporary folder already exists when this path is built
// from it.
LogCapture::LogCapture()
    : m_path(m_dir.path().toStdString() + "/runner.log")
{
    AppConfig config;
    config.logLevel = "debug";
    config.useFileLogging = true;
    config.logFilePath = m_path;
    ConfigManager::setAppConfigForTesting(config);
    // run blocks until the init coroutine finishes and rethrows what it raised, so logging to the
    // file is set up before the constructor returns.
    run(LogService::init(config));
}

LogCapture::~LogCapture()
{
    LogService::reset();
    ConfigManager::setAppConfigForTesting(std::nullopt);
}

std::string LogCapture::text() const
{
    std::ifstream in(m_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int LogCapture::countLinesStartingWith(const std::string& prefix) const
{
    std::istringstream lines(text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // "[I] TIME: <time> <message>"
        const auto timeAt = line.find(" TIME: ");
        if (timeAt == std::string::npos)
            continue;
        // timeAt + 7 skips the seven characters of " TIME: ", so this finds the space after the
        // time. In "[I] TIME: 12:00:01 hello", timeAt is 3, the search starts at 10, finds the
        // space at 18, and the message starts at 19.
        const auto messageAt = line.find(' ', timeAt + 7);
        if (messageAt != std::string::npos && line.compare(messageAt + 1, prefix.size(), prefix) == 0)
            ++count;
    }
    return count;
}

} // namespace tandrel::test
