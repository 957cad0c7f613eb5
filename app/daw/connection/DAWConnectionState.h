#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>

namespace tandrel {

// The link to the DAW as the connection indicator shows it. The controller publishes only
// connected and disconnected.
enum class DAWConnectionState { disconnected, connecting, connected };

constexpr auto enumTable(DAWConnectionState)
{
    using E = DAWConnectionState;
    return std::array{
        EnumEntry<E>{E::disconnected, "disconnected", "DAWConnectionState.disconnected"},
        EnumEntry<E>{E::connecting, "connecting", "DAWConnectionState.connecting"},
        EnumEntry<E>{E::connected, "connected", "DAWConnectionState.connected"},
    };
}

// "DAWConnectionState." followed by the name.
inline std::string toString(DAWConnectionState state)
{
    return std::string(enumText(state));
}

} // namespace tandrel
