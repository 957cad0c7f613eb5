/*
 * Wraps a single-threaded rotating spdlog file sink in a locked sink: base_sink holds its mutex
 * around sink_it_ and flush_, which strip ANSI codes, write and flush the inner sink. The handlers
 * made by ownerOnlyFiles set the file's mode when it is created and keep its descriptor from child
 * processes.
 */
#include "FileOutput.h"

#include "core/config/PlainPrint.h"

#include <spdlog/pattern_formatter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tandrel {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

spdlog::file_event_handlers ownerOnlyFiles()
{
    spdlog::file_event_handlers handlers;
    // The log may hold personal data: create it 0600 before the library opens it for appending.
    handlers.before_open = [](const spdlog::filename_t& name) {
        // O_CREAT leaves the mode of an existing file alone; if this open fails, the library's own
        // open reports it.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    };
    // Child processes (osascript and the like) have no business with our log handle.
    handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
        const int fd = ::fileno(file);
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    };
    return handlers;
}

} // namespace

FileOutput::FileOutput(std::string path, std::size_t maxFileSize)
    : path_(std::move(path)), file_(path_, maxFileSize, rotatedFileCount, false, ownerOnlyFiles())
{
    // %v writes the payload alone, and each event ends in one newline.
    file_.set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
}

std::string FileOutput::stripAnsiCodes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';'))
                ++j;
            if (j < text.size() && isAsciiLetter(text[j])) {
                // Skips ESC '[' "1;31" 'm' whole; an ESC '[' not closed by a letter is copied as
                // text.
                i = j + 1;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

void FileOutput::sink_it_(const spdlog::details::log_msg& message)
{
    try {
        const std::string plain = stripAnsiCodes(std::string_view(message.payload.data(), message.payload.size()));
        // The copy points into plain, which lives until file_.log returns.
        const spdlog::details::log_msg stripped(message.time, message.source, message.logger_name, message.level,
                                                plain);
        file_.log(stripped);
        // Flushed on each event, so the file holds every line as soon as it is logged.
        file_.flush();
    } catch (const std::exception& error) {
        // Caught here so a failed write never throws out of a logging call.
        plainPrint(std::string("Error writing to log file: ") + error.what());
    }
}

void FileOutput::flush_()
{
    try {
        file_.flush();
    } catch (const std::exception& error) {
        plainPrint(std::string("Error writing to log file: ") + error.what());
    }
}

} // namespace tandrel
