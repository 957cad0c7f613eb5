// Every AppleScript file the facade runs is delivered, names itself for the osascript stand-in,
// and takes its arguments as data.

#include "protools/runner/ProToolsCommandRunner.h"

#include "core/assets/AssetBundleImpl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tandrel;

// The 33 scripts the runner uses; the first test requires each of them, and the second forbids any
// delivered script not listed here.
const std::vector<std::string> kScripts = {
    "BringProToolsFrontMost", "GetEngine", "GetTempo", "GetTrackInput", "FindFirstFreeInsertSlot",
    "OpenLastSavedSessionProTools", "SetAbsoluteTempo", "SetRelativeTempo", "SetCountoffBars",
    "NavigateToSessionStart", "NavigateToNextRegion", "ChangeTimelineZoom", "CreatePlaylist",
    "RemoveSelectedTrack", "LoadTrackPreset", "SetAbsolutePan", "SetAbsoluteVolume", "SetRelativeVolume",
    "SetInputForTrackProTools", "SetOutputForTrackProTools", "SetTrackRecordingProTools", "DuplicateSelection",
    "SelectSongUsingSelectedTracksRegions", "RepeatSelection", "SelectClipByName", "QuantizeSelectedClip",
    "LoadPlugin", "RemovePluginProTools", "SetPresetForPluginForTrack", "SetLevelForBus", "RemoveBus",
    "CreateClickTrack", "UpdateClickPluginClick",
};

TEST(AppleScriptAssetsTest, EveryScriptIsDeliveredAndNamesItself)
{
    AssetBundleImpl bundle(test::binDir() + "/assets");
    const auto keys = bundle.keys();
    for (const auto& name : kScripts) {
        // Keys take the form runner folder, slash, script name, ".applescript".
        const std::string key = std::string(ProToolsCommandRunner::assetFolder) + "/" + name + ".applescript";
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
        const auto text = bundle.loadText(key);
        // The first line must name the script exactly, and a run handler must take its arguments
        // as argv.
        EXPECT_TRUE(text.starts_with("-- tandrel-script: " + name + "\n")) << name;
        EXPECT_NE(text.find("\non run argv\n"), std::string::npos) << name;
        // Arguments are data: never code to compile or a command line to run.
        for (const auto* forbidden : {"run script", "do shell script", "load script", "osascript"})
            EXPECT_EQ(text.find(forbidden), std::string::npos) << name << ": " << forbidden;
    }
}

TEST(AppleScriptAssetsTest, NoScriptIsDeliveredThatNobodyRuns)
{
    AssetBundleImpl bundle(test::binDir() + "/assets");
    const std::string prefix = std::string(ProToolsCommandRunner::assetFolder) + "/";
    for (const auto& key : bundle.keys()) {
        if (!key.starts_with(prefix))
            continue;
        // The folder prefix and the 12-character ".applescript" suffix are removed, so
        // "<folder>/GetTempo.applescript" yields GetTempo.
        const auto name = key.substr(prefix.size(), key.size() - prefix.size() - std::string(".applescript").size());
        EXPECT_NE(std::find(kScripts.begin(), kScripts.end(), name), kScripts.end()) << key;
    }
}

// Scripts that act on a named track all find it with the one exact rule, isTrackGroup: never by
// a prefix of the group's name, which let "Vocal" reach "Vocal - Lead", and with case considered.
TEST(AppleScriptAssetsTest, ScriptsFindATrackByItsWholeNameWithCaseConsidered)
{
    // The 17 scripts that take a track name; each must call isTrackGroup, never a starts-with
    // match.
    const std::vector<std::string> byTrack = {
        "GetTrackInput", "FindFirstFreeInsertSlot", "CreatePlaylist", "RemoveSelectedTrack", "LoadTrackPreset",
        "SetAbsolutePan", "SetAbsoluteVolume", "SetRelativeVolume", "SetInputForTrackProTools",
        "SetOutputForTrackProTools", "SetTrackRecordingProTools", "LoadPlugin", "RemovePluginProTools",
        "SetPresetForPluginForTrack", "SetLevelForBus", "RemoveBus", "UpdateClickPluginClick",
    };
    AssetBundleImpl bundle(test::binDir() + "/assets");
    std::string rule;
    for (const auto& name : byTrack) {
        const auto text =
            bundle.loadText(std::string(ProToolsCommandRunner::assetFolder) + "/" + name + ".applescript");
        EXPECT_EQ(text.find("starts with (trackName"), std::string::npos) << name;
        EXPECT_NE(text.find("if my isTrackGroup(name of g, trackName, "), std::string::npos) << name;
        // The handler text runs from its "on" line up to its "end" line.
        const auto begin = text.find("\non isTrackGroup(groupName, trackName, typeWord)\n");
        const auto end = text.find("\nend isTrackGroup\n");
        ASSERT_NE(begin, std::string::npos) << name;
        ASSERT_NE(end, std::string::npos) << name;
        const auto handler = text.substr(begin, end - begin);
        EXPECT_NE(handler.find("considering case"), std::string::npos) << name;
        // The first handler found becomes the reference, and every other script's handler must
        // match it byte for byte.
        if (rule.empty())
            rule = handler;
        EXPECT_EQ(handler, rule) << name << " finds its track by another rule";
    }
}

} // namespace
