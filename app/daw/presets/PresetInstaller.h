#pragma once

#include "core/assets/AssetBundle.h"
#include "core/log/LogLevel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {

// Installs the track presets, plug-in settings and session templates that the application
// carries into the Pro Tools folders under Documents (see PresetFolders): track presets only
// when their version changed, plug-in settings only where a file is missing, session templates
// every time. Never raises: every failure is logged and answered false, so start-up goes on.
class PresetInstaller {
public:
    static constexpr const char* trackPresetsPrefix = "packages/preset_assets/assets/protools/track_presets/Tandrel/";
    static constexpr const char* pluginPresetsPrefix = "packages/preset_assets/assets/protools/plugin_presets/";
    static constexpr const char* sessionTemplatesPrefix =
        "packages/preset_assets/assets/protools/session_templates/Tandrel/";
    static constexpr const char* versionFileName = "preset_config.json";

    // Where the installer's lines go; the log service when empty.
    using LogSink = std::function<void(LogLevel level, const std::string& message)>;

    explicit PresetInstaller(std::shared_ptr<const AssetBundle> assets, LogSink log = {});

    // The DAW-independent entry.
    QCoro::Task<bool> copyTandrelPresetsToDAW();
    // True when every step succeeded.
    QCoro::Task<bool> copyTandrelPresetsToProTools();

    // True when the installed version file is missing, differs from the shipped one, or the
    // comparison fails.
    QCoro::Task<bool> _presetsShouldBeUpdated(std::string trackPresetFolder, std::string versionAssetKey);
    // Builds the whole set beside the folder first and swaps it in, version file last, so a
    // failure leaves either the old set or no version file, never a set that looks complete.
    QCoro::Task<bool> _copyTrackPresets(std::string folder);
    QCoro::Task<bool> _copyPluginPresets(std::string folder);
    QCoro::Task<bool> _copySessionTemplates(std::string folder);

    // The staging folder of a track preset folder: a hidden sibling, same file system.
    static std::string stagingFolderOf(const std::string& folder);

private:
    void info(const std::string& message) const;
    void error(const std::string& message) const;
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const;

    std::shared_ptr<const AssetBundle> assets_;
    LogSink log_;
};

} // namespace tandrel
