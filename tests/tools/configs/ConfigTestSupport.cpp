/*
 * Helpers for the configuration tests. ScopedHome points HOME at a temporary folder, or unsets it
 * or sets it empty, and puts back the earlier value when destroyed; the instruction folder path
 * and the files in it are built under that temporary folder. logMessages pulls the message text
 * out of captured log lines of one level, and characterCount counts the code points of UTF-8 text.
 */
#include "ConfigTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tandrel::test {

ScopedHome::ScopedHome(Mode mode)
{
    // Saved before the change; when HOME was unset, the destructor unsets it again.
    if (const char* home = std::getenv("HOME"))
        m_saved = home;
    switch (mode) {
    case Mode::temporaryFolder: ::setenv("HOME", m_dir.path().toStdString().c_str(), 1); break;
    case Mode::unset: ::unsetenv("HOME"); break;
    case Mode::empty: ::setenv("HOME", "", 1); break;
    }
}

ScopedHome::~ScopedHome()
{
    if (m_saved)
        ::setenv("HOME", m_saved->c_str(), 1);
    else
        ::unsetenv("HOME");
}

std::string ScopedHome::instructionsFolder(bool create) const
{
    const auto folder = m_dir.path().toStdString() + "/Documents/Tandrel/AgentInstructions/";
    if (create)
        std::filesystem::create_directories(folder);
    return folder;
}

void ScopedHome::writeInstructions(const std::string& fileName, const std::string& bytes) const
{
    // instructionsFolder() creates the folder first; trunc replaces any earlier content.
    std::ofstream out(instructionsFolder() + fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

std::vector<std::string> logMessages(const std::string& logText, char level)
{
    // "[I] TIME: <time> <message>"
    std::vector<std::string> messages;
    std::istringstream lines(logText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 3 || line[0] != '[' || line[1] != level || line[2] != ']')
            continue;
        const auto timeAt = line.find(" TIME: ");
        if (timeAt == std::string::npos)
            continue;
        // 7 is the length of " TIME: "; the message starts after the next space, so the time
        // itself must hold no space.
        const auto messageAt = line.find(' ', timeAt + 7);
        if (messageAt != std::string::npos)
            messages.push_back(line.substr(messageAt + 1));
    }
    return messages;
}

std::size_t characterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (const unsigned char byte : utf8)
        if ((byte & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace tandrel::test
