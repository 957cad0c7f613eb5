#pragma once

#include <filesystem>
#include <string>

namespace tandrel {

// The Pro Tools folders under the user's Documents folder that receive our presets. Installing
// and searching presets both go through here, so they always agree on the preset root.
struct PresetFolders {
    std::filesystem::path trackPresets;     // Documents/Pro Tools/Track Presets/Tandrel: the preset root
    std::filesystem::path pluginSettings;   // Documents/Pro Tools/Plug-In Settings
    std::filesystem::path sessionTemplates; // Documents/Pro Tools/Session Templates/Tandrel

    bool operator==(const PresetFolders&) const = default;

    // Raises StateError when `documents` is empty or not absolute: a relative folder would
    // quietly resolve against the working directory.
    static PresetFolders forDocuments(const std::string& documents);

    // From the platform's Documents folder (AppPaths::documents()).
    static PresetFolders current();

    // current().trackPresets as text; the folder the track preset search lists.
    static std::string presetRoot();
};

} // namespace tandrel
