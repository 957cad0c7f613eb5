/*
 * Provides shared setup for the PresetInstaller tests. The fixture points Documents at a fresh
 * temporary folder and builds installers whose log lines are collected in memory. Helpers describe
 * a versioned package and the files it should leave in each target folder. presetPackage and the
 * trackSet, pluginSet and templateSet maps are kept in step, so a test can compare what lies on
 * disk with the set for a version.
 */
#pragma once

#include "MemoryAssetBundle.h"
#include "PresetTestFiles.h"

#include "core/paths/AppPaths.h"
#include "daw/presets/PresetFolders.h"
#include "daw/presets/PresetInstaller.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace tandrel::test {

namespace fs = std::filesystem;

// Asset keys start with these prefixes; the rest of each key is the path below its target folder.
inline const std::string trackPrefix = PresetInstaller::trackPresetsPrefix;
inline const std::string pluginPrefix = PresetInstaller::pluginPresetsPrefix;
inline const std::string templatePrefix = PresetInstaller::sessionTemplatesPrefix;

// These are paths below the track preset folder; the effects list names Vocal Plate, which is the
// file effectPreset.
inline const std::string corePreset = "Vocals/Female Vocal/soft/Tracking/warmer/Female Vocal.ptxp";
inline const std::string effectPreset = "Vocals/Female Vocal/soft/Tracking/effects/Vocal Plate.ptxp";
inline const std::string effectsList = "Vocals/Female Vocal/soft/Tracking/warmer/effects.json";

struct LogLine {
    LogLevel level;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

// Lets gtest print log lines readably when expectations on logs_ fail.
inline void PrintTo(const LogLine& line, std::ostream* out)
{
    *out << (line.level == LogLevel::error ? "error: " : line.level == LogLevel::info ? "info: " : "other: ")
         << line.message;
}

inline LogLine infoLine(std::string message)
{
    return {LogLevel::info, std::move(message)};
}

inline LogLine errorLine(std::string message)
{
    return {LogLevel::error, std::move(message)};
}

inline std::string versionFile(const std::string& version)
{
    // The version is stored as a JSON string, so it differs from the same digits written as a
    // number.
    return R"({"version": ")" + version + "\"}";
}

// A small package whose contents carry the version, so old and new files can be told apart.
// The version file comes first in the manifest: it must still be installed last.
inline std::shared_ptr<MemoryAssetBundle> presetPackage(const std::string& version)
{
    auto bundle = std::make_shared<MemoryAssetBundle>();
    bundle->add(trackPrefix + "preset_config.json", versionFile(version))
        .add(trackPrefix + corePreset, "core " + version)
        .add(trackPrefix + effectsList, R"(["Vocal Plate"])")
        .add(trackPrefix + effectPreset, "plate " + version)
        .add(pluginPrefix + "EQ3 7-Band/Tandrel Air.tfx", "air " + version)
        .add(pluginPrefix + "D-Verb/Tandrel Room.tfx", "room " + version)
        .add(templatePrefix + "Tandrel Vocal Session.ptxt", "vocal session " + version)
        .add(templatePrefix + "Band/Tandrel Band Session.ptxt", "band session " + version);
    return bundle;
}

inline std::map<std::string, std::string> trackSet(const std::string& version)
{
    // These are the files the track preset folder should hold after installing presetPackage of
    // that version, keyed by relative path.
    return {{"preset_config.json", versionFile(version)},
            {corePreset, "core " + version},
            {effectsList, R"(["Vocal Plate"])"},
            {effectPreset, "plate " + version}};
}

inline std::map<std::string, std::string> pluginSet(const std::string& version)
{
    return {{"EQ3 7-Band/Tandrel Air.tfx", "air " + version}, {"D-Verb/Tandrel Room.tfx", "room " + version}};
}

inline std::map<std::string, std::string> templateSet(const std::string& version)
{
    return {{"Tandrel Vocal Session.ptxt", "vocal session " + version},
            {"Band/Tandrel Band Session.ptxt", "band session " + version}};
}

class PresetInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test if the temporary folder could not be made.
        ASSERT_TRUE(temp_.isValid());
        base_ = fs::path(temp_.path().toStdString());
        documents_ = base_ / "Documents";
        // Documents itself is not created here, so the installer has to make the folders it needs.
        AppPaths::setOverrides({.documents = documents_.string()});
        folders_ = PresetFolders::forDocuments(documents_.string());
    }

    void TearDown() override { AppPaths::clearOverrides(); }

    PresetInstaller installer(std::shared_ptr<const AssetBundle> bundle)
    {
        // Logs are reset for each installer so a test sees only the last run's lines. The logger
        // keeps this, so the installer must not outlive the fixture.
        logs_.clear();
        return PresetInstaller(std::move(bundle),
                               [this](LogLevel level, const std::string& message) { logs_.push_back({level, message}); });
    }

    bool install(std::shared_ptr<const AssetBundle> bundle)
    {
        auto presets = installer(std::move(bundle));
        return run(presets.copyTandrelPresetsToDAW());
    }

    bool logged(const LogLine& line) const { return std::find(logs_.begin(), logs_.end(), line) != logs_.end(); }

    bool loggedErrorStartingWith(const std::string& start) const
    {
        return std::any_of(logs_.begin(), logs_.end(), [&](const LogLine& line) {
            return line.level == LogLevel::error && line.message.starts_with(start);
        });
    }

    std::string track() const { return folders_.trackPresets.string(); }
    std::string plugins() const { return folders_.pluginSettings.string(); }
    std::string templates() const { return folders_.sessionTemplates.string(); }
    // symlink_status counts a link left at the staging path even when it points nowhere.
    bool stagingLeft() const { return fs::exists(fs::symlink_status(PresetInstaller::stagingFolderOf(track()))); }

    QTemporaryDir temp_;
    fs::path base_;
    fs::path documents_;
    PresetFolders folders_;
    std::vector<LogLine> logs_;
};


} // namespace tandrel::test
