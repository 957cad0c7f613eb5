/*
 * Checks where new sessions are saved. With no stored folder, the path is the account's real home
 * plus "/Documents/Pro Tools/Sessions/", even when HOME points into an app container or is unset.
 * That default is fixed at its first use. A folder that has been set is kept in a PreferencesStore
 * inside a temporary folder, and it is returned both through the repository and through its
 * DawAppSettingsProvider view. ScopedEnvironment sets or unsets a variable for its own scope.
 */
#include "core/repositories/ApplicationSettingsRepositoryImpl.h"

#include "core/paths/RealHome.h"
#include "core/preferences/PreferencesStore.h"

#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// Members are built in declaration order, so the temporary folder exists before the store uses its
// path and the store exists before the repository gets it.
struct Rig {
    QTemporaryDir folder;
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(folder.path().toStdString());
    ApplicationSettingsRepositoryImpl repository{preferences};
};

TEST(ApplicationSettingsRepository, WithoutAStoredFolderSessionsGoUnderTheRealHome)
{
    // The expected path for a missing or empty HOME is built from this value, so it has to be a
    // real folder other than the root.
    const std::string system = systemHomeDirectory();
    ASSERT_FALSE(system.empty());
    ASSERT_NE(system, "/");
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> user;
        std::string expected;
    };
    // For a container path, the expected result is the part before "/Library/Containers", whether
    // or not USER is set. An empty HOME is handled like an unset one.
    const std::vector<Case> cases = {
        {"/home/ana", "ana", "/home/ana/Documents/Pro Tools/Sessions/"},
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", "ana", "/Users/ana/Documents/Pro Tools/Sessions/"},
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", std::nullopt, "/Users/ana/Documents/Pro Tools/Sessions/"},
        // No HOME: the account's home from the system, never a folder under "/".
        {std::nullopt, "ana", system + "/Documents/Pro Tools/Sessions/"},
        {"", "ana", system + "/Documents/Pro Tools/Sessions/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        test::ScopedEnvironment home("HOME", c.home);
        test::ScopedEnvironment user("USER", c.user);
        Rig rig;
        EXPECT_EQ(test::run(rig.repository.getSessionLocationPath()), c.expected);
        // The same object seen through its base interface must give the same path.
        DawAppSettingsProvider& daw = rig.repository;
        EXPECT_EQ(test::run(daw.getSessionLocationPath()), c.expected);
    }
}

TEST(ApplicationSettingsRepository, TheDefaultIsTakenOnceAtItsFirstUse)
{
    test::ScopedEnvironment home("HOME", "/home/first");
    Rig rig;
    EXPECT_EQ(test::run(rig.repository.getSessionLocationPath()), "/home/first/Documents/Pro Tools/Sessions/");
    // The later value of HOME is ignored once the default has been taken. The scopes end in
    // reverse order, which restores HOME afterwards.
    test::ScopedEnvironment later("HOME", "/home/second");
    EXPECT_EQ(test::run(rig.repository.getSessionLocationPath()), "/home/first/Documents/Pro Tools/Sessions/");
}

TEST(ApplicationSettingsRepository, AStoredFolderWinsForTheScreensAndTheDaw)
{
    test::ScopedEnvironment home("HOME", "/home/ana");
    Rig rig;
    test::run(rig.repository.setSessionLocationPath("/Volumes/Audio/Sessions"));
    EXPECT_EQ(test::run(rig.repository.getSessionLocationPath()), "/Volumes/Audio/Sessions");
    DawAppSettingsProvider& daw = rig.repository;
    EXPECT_EQ(test::run(daw.getSessionLocationPath()), "/Volumes/Audio/Sessions");
    // Kept across restarts.
    ApplicationSettingsRepositoryImpl restarted(std::make_shared<PreferencesStore>(rig.folder.path().toStdString()));
    EXPECT_EQ(test::run(restarted.getSessionLocationPath()), "/Volumes/Audio/Sessions");
    // The value is stored under "sessionLocationPath" as given, with no trailing slash added,
    // unlike the default.
    EXPECT_EQ(rig.preferences->getString("sessionLocationPath"), "/Volumes/Audio/Sessions");
}

} // namespace
} // namespace tandrel
