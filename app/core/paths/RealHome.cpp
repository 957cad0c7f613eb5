/*
 * Finds the user's real home. HOME is taken as it stands unless it has the shape of a macOS
 * container path, in which case "/Users/" is rebuilt with USER or with the name inside HOME.
 * Without HOME, the system user database answers.
 */
#include "core/paths/RealHome.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace tandrel {

namespace {

// NAME of a HOME of the form /Users/NAME/Library/Containers/…, or nothing for any other HOME.
std::optional<std::string> sandboxedUserName(std::string_view home)
{
    constexpr std::string_view usersPrefix = "/Users/";
    constexpr std::string_view containers = "/Library/Containers/";
    if (!home.starts_with(usersPrefix))
        return std::nullopt;
    const std::string_view rest = home.substr(usersPrefix.size());
    const auto slash = rest.find('/');
    // A slash at 0 means "/Users//…", which has an empty name. No slash means "/Users/NAME" alone,
    // which is not a container path.
    if (slash == 0 || slash == std::string_view::npos)
        return std::nullopt;
    if (!rest.substr(slash).starts_with(containers))
        return std::nullopt;
    // For example, "/Users/ann/Library/Containers/x/Data" leaves rest "ann/Library/…" with the
    // slash at 3, giving "ann".
    return std::string(rest.substr(0, slash));
}

bool usableUserName(std::string_view name)
{
    // USER becomes a path component, so empty names, "." and "..", and names containing slashes
    // are refused.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

} // namespace

std::string systemHomeDirectory()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it knows no limit, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed call, no entry, or an entry without a home all give "".
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

std::string getRealHomeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return systemHomeDirectory();
    const auto sandboxUser = sandboxedUserName(home);
    if (!sandboxUser)
        return home;
    const char* user = std::getenv("USER");
    // USER is preferred over the name found in HOME.
    if (user != nullptr && usableUserName(user))
        return "/Users/" + std::string(user);
    return "/Users/" + *sandboxUser;
}

std::string defaultSessionsFolder()
{
    return getRealHomeDirectory() + "/Documents/Pro Tools/Sessions/";
}

} // namespace tandrel
