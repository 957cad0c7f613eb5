#pragma once

#include <cstdlib>
#include <string_view>

namespace tandrel {

// A switch given in the environment is on unless it is empty or "0".
inline bool isSwitchOn(std::string_view value)
{
    return !value.empty() && value != "0";
}

inline bool environmentSwitch(const char* name)
{
    const char* value = std::getenv(name);
    return value && isSwitchOn(value);
}

} // namespace tandrel
