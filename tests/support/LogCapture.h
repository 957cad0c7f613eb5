#pragma once

#include <QTemporaryDir>

#include <string>

namespace tandrel::test {

// Sends the log, debug level up, to a file of its own while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::string text() const;
    bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }
    // How many log lines have a message that starts with `prefix`.
    int countLinesStartingWith(const std::string& prefix) const;

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

} // namespace tandrel::test
