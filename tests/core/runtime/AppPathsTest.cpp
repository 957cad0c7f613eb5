/*
 * Checks how AppPaths resolves its folders. Explicit overrides win until they are cleared. On
 * non-Apple systems the folders follow HOME and the XDG variables. Each test changes process-wide
 * state, meaning the overrides and the environment, and sets HOME back at the end so later tests
 * start from the same environment.
 */
#include "core/paths/AppPaths.h"
#include "core/paths/RealHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tandrel;

TEST(AppPaths, OverridesWinAndClearRestoresPlatformFolders)
{
    // The designated initialisers give every folder its own distinct override, so each getter
    // below is checked against its own value.
    AppPaths::setOverrides({.home = "/tmp/h", .documents = "/tmp/d", .applicationSupport = "/tmp/s",
                            .temporary = "/tmp/t", .logs = "/tmp/l"});
    EXPECT_EQ(AppPaths::home(), "/tmp/h");
    EXPECT_EQ(AppPaths::documents(), "/tmp/d");
    EXPECT_EQ(AppPaths::applicationSupport(), "/tmp/s");
    EXPECT_EQ(AppPaths::temporary(), "/tmp/t");
    EXPECT_EQ(AppPaths::logs(), "/tmp/l");
    AppPaths::clearOverrides();
    // Only inequality is checked after clearing, since the platform folder differs from machine to
    // machine.
    EXPECT_NE(AppPaths::logs(), "/tmp/l");
}

#ifndef __APPLE__
TEST(AppPaths, LinuxUsesXdgFolders)
{
    AppPaths::clearOverrides();
    const char* oldHome = std::getenv("HOME");
    std::string saved = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    // Both XDG variables are removed so that the fallbacks under HOME/.local are what gets
    // checked.
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AppPaths::home(), "/home/someone");
    EXPECT_EQ(AppPaths::logs(), "/home/someone/.local/state/Tandrel");
    EXPECT_EQ(AppPaths::applicationSupport(), "/home/someone/.local/share/Tandrel");
    // With XDG_STATE_HOME set, logs sit directly under it with no ".local/state" added, so
    // "/var/xdg" gives "/var/xdg/Tandrel".
    setenv("XDG_STATE_HOME", "/var/xdg", 1);
    EXPECT_EQ(AppPaths::logs(), "/var/xdg/Tandrel");
    unsetenv("XDG_STATE_HOME");
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
}
#endif

#ifndef __APPLE__
// Without HOME the folders still sit under the account's home, never under "/".
TEST(AppPaths, WithoutHomeTheSystemsHomeIsUsed)
{
    AppPaths::clearOverrides();
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    const std::string system = systemHomeDirectory();
    ASSERT_FALSE(system.empty());
    unsetenv("XDG_DATA_HOME");
    // nullptr stands for HOME unset and "" for HOME set but empty; both must fall back to the
    // account's home directory.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            setenv("HOME", value, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(AppPaths::home(), system);
        EXPECT_EQ(AppPaths::applicationSupport(), system + "/.local/share/Tandrel");
    }
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}
#endif
