#pragma once

#include <optional>
#include <string>

namespace tandrel {

// The signed-in user as the account service reports it.
struct AccountUser {
    std::string uid;
    std::optional<std::string> email;
    std::optional<std::string> displayName;

    bool operator==(const AccountUser&) const = default;
};

} // namespace tandrel
