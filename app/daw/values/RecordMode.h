#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The transport's record mode.
enum class RecordMode { normal, loop, quickPunch, destructive, trackPunch, destructivePunch, unknown };

constexpr auto enumTable(RecordMode)
{
    using E = RecordMode;
    return std::array{
        EnumEntry<E>{E::normal, "normal", "normal"},
        EnumEntry<E>{E::loop, "loop", "loop"},
        EnumEntry<E>{E::quickPunch, "quickPunch", "quickPunch"},
        EnumEntry<E>{E::destructive, "destructive", "destructive"},
        EnumEntry<E>{E::trackPunch, "trackPunch", "trackPunch"},
        EnumEntry<E>{E::destructivePunch, "destructivePunch", "destructivePunch"},
        EnumEntry<E>{E::unknown, "unknown", "unknown"},
    };
}

// The value's name.
std::string toString(RecordMode mode);
// The JSON form of the value itself: its name.
Json toJson(RecordMode mode);

} // namespace tandrel
