#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace tandrel::ptsl {

// Result codes of the native bridge library.
enum class PTSL_RC : std::uint32_t {
    PTSL_RC_SUCCESS = 0,
    PTSL_RC_CLIENT_NOT_INITIALIZED = 1,
    PTSL_RC_CLIENT_ALREADY_INITIALIZED = 2,
    PTSL_RC_INVALID_STATE = 3,
    PTSL_RC_SDK_ERROR = 4,
    PTSL_RC_GENERIC_ERROR = 5,
};

constexpr auto enumTable(PTSL_RC)
{
    using E = PTSL_RC;
    return std::array{
        EnumEntry<E>{E::PTSL_RC_SUCCESS, "PTSL_RC_SUCCESS"},
        EnumEntry<E>{E::PTSL_RC_CLIENT_NOT_INITIALIZED, "PTSL_RC_CLIENT_NOT_INITIALIZED"},
        EnumEntry<E>{E::PTSL_RC_CLIENT_ALREADY_INITIALIZED, "PTSL_RC_CLIENT_ALREADY_INITIALIZED"},
        EnumEntry<E>{E::PTSL_RC_INVALID_STATE, "PTSL_RC_INVALID_STATE"},
        EnumEntry<E>{E::PTSL_RC_SDK_ERROR, "PTSL_RC_SDK_ERROR"},
        EnumEntry<E>{E::PTSL_RC_GENERIC_ERROR, "PTSL_RC_GENERIC_ERROR"},
    };
}

struct PTSL_RCExtension {
    // The code for a value the library returned; ArgumentError "Unknown value for PTSL_RC: <n>"
    // for any other value.
    static PTSL_RC fromValue(std::uint32_t value);
};

// "PTSL_RC." followed by the name.
std::string toString(PTSL_RC code);

} // namespace tandrel::ptsl
