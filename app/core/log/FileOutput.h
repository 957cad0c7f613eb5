#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace tandrel {

// Appends each event's lines to the log file with the ANSI colour sequences removed. The file
// stays open, is created readable and writable by its owner only, and rotates by size so it
// cannot fill the disk: path, path.1, path.2 (the oldest dropped). A failed write is reported on
// standard output and the next event tries again.
class FileOutput final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static constexpr std::size_t defaultMaxFileSize = 10 * 1024 * 1024;
    static constexpr std::size_t rotatedFileCount = 2;

    // Opens (and when needed creates) the file; raises when that fails.
    explicit FileOutput(std::string path, std::size_t maxFileSize = defaultMaxFileSize);

    const std::string& path() const { return path_; }

    // The text without its ESC '[' digits-and-semicolons letter sequences.
    static std::string stripAnsiCodes(std::string_view text);

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

private:
    std::string path_;
    spdlog::sinks::rotating_file_sink_st file_;
};

} // namespace tandrel
