/*
 * Turns a record mode name given as text into the DAW layer's RecordMode by a linear search of a
 * fixed table of seven name and mode pairs.
 */
#include "PtslRecordModeConverter.h"

#include <array>
#include <utility>

namespace tandrel {

RecordMode PtslRecordModeConverter::fromPtsl(std::string_view ptslName)
{
    // The comparison is exact and case-sensitive, so "rm_normal" or " RM_Normal" matches nothing
    // and gives unknown.
    static constexpr std::array<std::pair<std::string_view, RecordMode>, 7> modes{{
        {"RM_Unknown", RecordMode::unknown},
        {"RM_Normal", RecordMode::normal},
        {"RM_Loop", RecordMode::loop},
        {"RM_Destructive", RecordMode::destructive},
        {"RM_QuickPunch", RecordMode::quickPunch},
        {"RM_TrackPunch", RecordMode::trackPunch},
        {"RM_DestructivePunch", RecordMode::destructivePunch},
    }};
    for (const auto& [name, mode] : modes)
        if (name == ptslName)
            return mode;
    return RecordMode::unknown;
}

} // namespace tandrel
