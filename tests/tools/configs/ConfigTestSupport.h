#pragma once

#include <QTemporaryDir>

#include <optional>
#include <string>

namespace tandrel::test {

// Points HOME at a temporary folder (or unsets it, or sets it empty) while it lives.
class ScopedHome {
public:
    enum class Mode { temporaryFolder, unset, empty };
    explicit ScopedHome(Mode mode = Mode::temporaryFolder);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    // The folder the instruction files are read from, created on request.
    std::string instructionsFolder(bool create = true) const;
    // Writes bytes as the named instruction file.
    void writeInstructions(const std::string& fileName, const std::string& bytes) const;

private:
    QTemporaryDir m_dir;
    std::optional<std::string> m_saved;
};

// The messages of the log lines of one level ('I', 'E', ...) in the captured log text.
std::vector<std::string> logMessages(const std::string& logText, char level);

// Characters of a UTF-8 text (code points), not bytes.
std::size_t characterCount(const std::string& utf8);

} // namespace tandrel::test
