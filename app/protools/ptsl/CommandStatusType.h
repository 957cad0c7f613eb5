#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tandrel::ptsl {

// The state of a PTSL command or task, as the vendor reports it.
enum class CommandStatusType : std::int32_t {
    NoResponseReceived = -1,
    Queued = 0,
    Pending = 1,
    InProgress = 2,
    Completed = 3,
    Failed = 4,
    WaitingForUserInput = 5,
    CompletedWithBadResponse = 6,
    FailedWithBadErrorResponse = 7,
};

constexpr auto enumTable(CommandStatusType)
{
    using E = CommandStatusType;
    return std::array{
        EnumEntry<E>{E::NoResponseReceived, "NoResponseReceived"},
        EnumEntry<E>{E::Queued, "Queued"},
        EnumEntry<E>{E::Pending, "Pending"},
        EnumEntry<E>{E::InProgress, "InProgress"},
        EnumEntry<E>{E::Completed, "Completed"},
        EnumEntry<E>{E::Failed, "Failed"},
        EnumEntry<E>{E::WaitingForUserInput, "WaitingForUserInput"},
        EnumEntry<E>{E::CompletedWithBadResponse, "CompletedWithBadResponse"},
        EnumEntry<E>{E::FailedWithBadErrorResponse, "FailedWithBadErrorResponse"},
    };
}

struct CommandStatusTypeExtension {
    // The status with this code; nothing for a code the vendor has not defined.
    static std::optional<CommandStatusType> fromValue(std::int32_t code);
};

// "CommandStatusType." followed by the name.
std::string toString(CommandStatusType status);

} // namespace tandrel::ptsl
