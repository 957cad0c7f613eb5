#pragma once

#include "core/crash/CrashEvent.h"
#include "core/json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// A fatal crash cannot be sent while the process dies: it is written to a file in the pending
// folder and sent at the next start. The file's place, its event id and the scope are prepared
// ahead, so the signal path only copies bytes and walks the stack.

// Prepares the file for this process in `directory` (made when missing) with the scope.
void armCrashFile(const std::string& directory, const CrashEventScope& scope);
// Keeps the scope in step (the user signs in or out).
void updateCrashFileScope(const CrashEventScope& scope);
// No file is written any more.
void disarmCrashFile();

// Writes the file for a fatal signal; async-signal-safe except for walking the stack. Only the
// first fatal report of a process is written.
void writeSignalCrashFile(int signal) noexcept;
// Writes the file for std::terminate (not a signal context: the frames are named).
void writeTerminateCrashFile(const CrashException& exception) noexcept;

// What one crash file records.
struct CrashFileContents {
    std::string eventId;
    std::int64_t unixMillis = 0;
    CrashEventScope scope;
    CrashException exception; // never handled
    std::vector<LoadedImage> images; // the process's images, to name its frames by
};

// One crash file's bytes as written above; nothing when they are not a whole crash file (another
// format, no event id, a time the writer cannot have written, no scope or no exception type).
std::optional<CrashFileContents> parseCrashFile(std::string_view bytes);

struct PendingCrash {
    std::string path;
    Json event; // level "fatal"
};

// The crash files in `directory`, oldest first, as events; unreadable files are removed, and only
// the ten newest are kept.
std::vector<PendingCrash> readPendingCrashes(const std::string& directory);

} // namespace tandrel
