#pragma once

#include "core/json/JsonCodec.h"

#include <string>
#include <tuple>
#include <variant>

namespace tandrel {

// What the desktop shell shows of the account: whether someone is signed in and their name.
struct DesktopState {
    bool isAuthorized = false;
    std::string userName;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("isAuthorized", &DesktopState::isAuthorized), field("userName", &DesktopState::userName)};
    }
    bool operator==(const DesktopState&) const = default;
    // "DesktopState(isAuthorized: false, userName: )"
    std::string toString() const;
};

// One-shot effects of the shell; two effects are equal when they are the same variant.
struct GoToAuthScreen {
    bool operator==(const GoToAuthScreen&) const { return true; }
};
struct ShowDebugMenu {
    bool operator==(const ShowDebugMenu&) const { return true; }
};
using DesktopEffect = std::variant<GoToAuthScreen, ShowDebugMenu>;

// "DesktopEffect.goToAuthScreen()", "DesktopEffect.showDebugMenu()"
std::string toString(const DesktopEffect& effect);

} // namespace tandrel
