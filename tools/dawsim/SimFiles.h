#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel::dawsim {

// The one folder the simulator writes rendered files into, given by TANDREL_DAWSIM_FILES_ROOT
// when it starts (tests set it to a temporary folder). Without it nothing is written; a path
// outside it is refused, whatever a request says.
class SimFiles {
public:
    static constexpr const char* rootVariable = "TANDREL_DAWSIM_FILES_ROOT";

    // The root, resolved; nothing when none was given.
    static std::optional<std::filesystem::path> root();

    // "<directory>/<fileName>" when the directory is absolute and lies inside the root and the
    // file name is a plain name; the directory is created. Raises SessionError otherwise.
    static std::filesystem::path prepareFile(const std::string& directory, const std::string& fileName);

    // A playable, silent file of the PTSL file type (EMFType_WAV, EMFType_AIFF; others are
    // written empty), in the session's format. Raises SessionError when it cannot be written.
    static void writeAudioFile(const std::filesystem::path& path, std::string_view fileType,
                               std::int64_t sampleRate, std::string_view bitDepth);

    // ".wav", ".aif", ".mp3", ".m4a" for the PTSL file types.
    static std::string extensionFor(std::string_view fileType);
};

} // namespace tandrel::dawsim
