#pragma once

#include "core/paths/MoveAside.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tandrel::agents {

// Longest folder or file-name segment we make from outside text, in bytes.
inline constexpr std::size_t maxSegmentBytes = 120;

// Every run of the characters \ / : " * ? < > | and of control characters replaced by one "_".
std::string replaceReservedRuns(std::string_view text);

// One folder name made from outside text (a DAW session name, a realtime session id): reserved
// and control characters replaced as above, cut to maxSegmentBytes on a character boundary, and
// `fallback` for a result that is empty or only dots (".", "..").
std::string safeSegment(std::string_view text, std::string_view fallback);

// base/segment, created with its parents, checked to lie inside base (no link leads out).
// Raises ArgumentError when it would not.
std::filesystem::path makeFolderInside(const std::filesystem::path& base, const std::string& segment);

// Writes the whole text to a temporary file beside `path` and renames it over `path`, so a
// reader never sees half a file. Raises StateError naming the file when it cannot.
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// The file's text; raises StateError when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// Moves a file that could not be read as expected beside itself ("<name>.corrupt-<stamp>"), so
// what it held is kept for a look later; the new name, or why the file stays where it was.
MovedAside moveAside(const std::filesystem::path& path, const std::string& stamp);

} // namespace tandrel::agents
