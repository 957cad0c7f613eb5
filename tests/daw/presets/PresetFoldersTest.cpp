/*
 * Checks how PresetFolders derives the track preset, plug-in setting and session template folders
 * from a Documents path. It also checks how unusable paths are refused with a StateError.
 */
#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"
#include "daw/presets/PresetFolders.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(PresetFolders, AreTheProToolsFoldersOfAnAbsoluteDocumentsFolder)
{
    // A trailing slash and . or .. segments all give the same normalized folders.
    for (const std::string documents : {"/Users/ana/Documents", "/Users/ana/Documents/", "/Users/ana/./x/../Documents"}) {
        const auto folders = PresetFolders::forDocuments(documents);
        EXPECT_EQ(folders.trackPresets, "/Users/ana/Documents/Pro Tools/Track Presets/Tandrel") << documents;
        EXPECT_EQ(folders.pluginSettings, "/Users/ana/Documents/Pro Tools/Plug-In Settings") << documents;
        EXPECT_EQ(folders.sessionTemplates, "/Users/ana/Documents/Pro Tools/Session Templates/Tandrel") << documents;
    }
}

TEST(PresetFolders, RefuseAMissingOrRelativeDocumentsFolder)
{
    // An empty path and a relative one get different messages; the relative one quotes the path as
    // given.
    const std::pair<std::string, std::string> cases[] = {
        {"", "The Documents folder is not available"},
        {"Documents", "The Documents folder is not an absolute path: Documents"},
        {"./Documents", "The Documents folder is not an absolute path: ./Documents"},
    };
    for (const auto& [documents, message] : cases) {
        try {
            PresetFolders::forDocuments(documents);
            ADD_FAILURE() << "no error for \"" << documents << "\"";
        } catch (const StateError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(PresetFolders, PresetRootFollowsThePlatformDocumentsFolder)
{
    AppPaths::setOverrides({.documents = "/tmp/someone/Documents"});
    EXPECT_EQ(PresetFolders::presetRoot(), "/tmp/someone/Documents/Pro Tools/Track Presets/Tandrel");
    // An empty override stands for a platform that reports no Documents folder.
    AppPaths::setOverrides({.documents = ""});
    EXPECT_THROW(PresetFolders::presetRoot(), StateError);
    // Cleared so the overrides do not leak into later tests.
    AppPaths::clearOverrides();
}
