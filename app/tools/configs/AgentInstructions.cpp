#include "AgentInstructions.h"

#include "core/log/LogService.h"

#include <QStringDecoder>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace tandrel::tools {

namespace fs = std::filesystem;

namespace {

// Why a file that is there cannot serve as instructions.
class UnusableFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string readUsableFile(const fs::path& path, const fs::file_status& status, std::size_t maxFileBytes)
{
    // A directory, FIFO or device would block or make no sense as text.
    if (!fs::is_regular_file(status))
        throw UnusableFile("not a regular file: " + path.string());
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        throw UnusableFile("cannot read " + path.string() + ": " + error.message());
    if (size > maxFileBytes)
        throw UnusableFile("file is larger than " + std::to_string(maxFileBytes) + " bytes: " + path.string());

    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UnusableFile("cannot open " + path.string());
    // Reads at most one byte past the cap, in case the file grew since it was measured.
    std::string bytes;
    bytes.resize(maxFileBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        throw UnusableFile("cannot read " + path.string());
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxFileBytes)
        throw UnusableFile("file is larger than " + std::to_string(maxFileBytes) + " bytes: " + path.string());

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError())
        throw UnusableFile("not UTF-8 text: " + path.string());
    return bytes;
}

} // namespace

std::string agentInstructionsFolder()
{
    // HOME itself, as the user's Documents folder on the Mac is always under it; the platform
    // fallbacks of AppPaths would read another user's folder when HOME is unset.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    return std::string(home) + "/Documents/Tandrel/AgentInstructions/";
}

std::string loadAgentInstructions(const AgentInstructionsSource& source, const AgentInstructionsSettings& settings)
{
    try {
        const auto folder = agentInstructionsFolder();
        if (folder.empty())
            throw UnusableFile("HOME is not set");
        const fs::path path = folder + source.fileName;
        std::error_code error;
        const auto status = fs::status(path, error);
        if (status.type() == fs::file_type::not_found) {
            LogService::i(source.logLabel + " instructions file not found at " + path.string() + ".");
            return source.builtInText;
        }
        if (error)
            throw UnusableFile("cannot read " + path.string() + ": " + error.message());
        return readUsableFile(path, status, settings.maxFileBytes);
    } catch (const std::exception& error) {
        LogService::e("Failed to load " + source.logLabel + " instructions: " + error.what());
        return source.builtInText;
    }
}

} // namespace tandrel::tools
