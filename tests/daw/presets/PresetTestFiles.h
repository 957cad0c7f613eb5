/*
 * Provides whole-file read and write helpers, plus a snapshot of a folder tree as a
 * path-to-content map that tests compare against expected maps.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tandrel::test {

inline void writeTextFile(const std::filesystem::path& file, const std::string& content)
{
    // Creates missing parent folders, so a test can write into a nested path in one call.
    std::filesystem::create_directories(file.parent_path());
    // Binary and truncating, so the file holds exactly these bytes with nothing left from before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

inline std::string readTextFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every regular file below a folder (links not followed): "/"-path relative to it → content.
inline std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> out;
    // A missing folder gives an empty map rather than an iterator error.
    if (!std::filesystem::is_directory(folder))
        return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // symlink_status skips links themselves, and the iterator does not descend through
        // directory links, so only real files count; keys look like "sub/a.tfx".
        if (entry.symlink_status().type() == std::filesystem::file_type::regular)
            out[entry.path().lexically_relative(folder).generic_string()] = readTextFile(entry.path());
    }
    return out;
}

} // namespace tandrel::test
