/*
 * Names each edit-mode switch so that one can be chosen by value, for instance by
 * EditModeOptions::withOption. Its enum table gives each switch an identifier name and a qualified
 * display text.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// One edit-mode switch that can be set alone; one per field of EditModeOptions.
enum class EditModeOption { tabToTransients, linkTimelineAndEditSelection, linkTrackAndEditSelection, insertionFollowsPlayback, automationFollowsEdit, mirroredMidiEditing, markersFollowEdit, layeredEditing };

// Entries follow the enum's declaration order, eight in all. A new switch needs an entry here, a
// field in EditModeOptions and a case in withOption to stay in step.
constexpr auto enumTable(EditModeOption)
{
    using E = EditModeOption;
    return std::array{
        EnumEntry<E>{E::tabToTransients, "tabToTransients", "EditModeOption.tabToTransients"},
        EnumEntry<E>{E::linkTimelineAndEditSelection, "linkTimelineAndEditSelection", "EditModeOption.linkTimelineAndEditSelection"},
        EnumEntry<E>{E::linkTrackAndEditSelection, "linkTrackAndEditSelection", "EditModeOption.linkTrackAndEditSelection"},
        EnumEntry<E>{E::insertionFollowsPlayback, "insertionFollowsPlayback", "EditModeOption.insertionFollowsPlayback"},
        EnumEntry<E>{E::automationFollowsEdit, "automationFollowsEdit", "EditModeOption.automationFollowsEdit"},
        EnumEntry<E>{E::mirroredMidiEditing, "mirroredMidiEditing", "EditModeOption.mirroredMidiEditing"},
        EnumEntry<E>{E::markersFollowEdit, "markersFollowEdit", "EditModeOption.markersFollowEdit"},
        EnumEntry<E>{E::layeredEditing, "layeredEditing", "EditModeOption.layeredEditing"},
    };
}

std::string toString(EditModeOption option);

} // namespace tandrel
