/*
 * Lists every edit mode and edit tool under the exact names used on the wire. Each has an
 * enumTable that the JSON codec reads to turn names into values and back. The enumerators carry no
 * set numbers, so their order only fixes the C++ values. What matters is that each table entry
 * spells its name exactly as PTSL does.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>

// Pro Tools' edit modes and edit tools as PTSL names them. They travel by name only (read from
// answers, written in compact bodies), so every value is listed and none carries a number.
namespace tandrel::ptsl {

// Shuffle, slip and spot each have their own absolute and relative snap-to-grid values. A mode is
// always one enumerator, never a combination to split.
enum class EditMode {
    EMO_Unknown,
    EMO_Shuffle,
    EMO_Slip,
    EMO_Spot,
    EMO_GridAbsolute,
    EMO_GridRelative,
    EMO_ShuffleSnapToGridAbsolute,
    EMO_SlipSnapToGridAbsolute,
    EMO_SpotSnapToGridAbsolute,
    EMO_ShuffleSnapToGridRelative,
    EMO_SlipSnapToGridRelative,
    EMO_SpotSnapToGridRelative,
};
// An enumerator without a table entry would have no name to read or write, so adding a mode means
// adding both lines. The string must follow PTSL's spelling, not the C++ one.
constexpr auto enumTable(EditMode)
{
    using E = EditMode;
    return std::array{
        EnumEntry<E>{E::EMO_Unknown, "EMO_Unknown"},
        EnumEntry<E>{E::EMO_Shuffle, "EMO_Shuffle"},
        EnumEntry<E>{E::EMO_Slip, "EMO_Slip"},
        EnumEntry<E>{E::EMO_Spot, "EMO_Spot"},
        EnumEntry<E>{E::EMO_GridAbsolute, "EMO_GridAbsolute"},
        EnumEntry<E>{E::EMO_GridRelative, "EMO_GridRelative"},
        EnumEntry<E>{E::EMO_ShuffleSnapToGridAbsolute, "EMO_ShuffleSnapToGridAbsolute"},
        EnumEntry<E>{E::EMO_SlipSnapToGridAbsolute, "EMO_SlipSnapToGridAbsolute"},
        EnumEntry<E>{E::EMO_SpotSnapToGridAbsolute, "EMO_SpotSnapToGridAbsolute"},
        EnumEntry<E>{E::EMO_ShuffleSnapToGridRelative, "EMO_ShuffleSnapToGridRelative"},
        EnumEntry<E>{E::EMO_SlipSnapToGridRelative, "EMO_SlipSnapToGridRelative"},
        EnumEntry<E>{E::EMO_SpotSnapToGridRelative, "EMO_SpotSnapToGridRelative"},
    };
}

// ET_Unknown is kept, as EMO_Unknown is, because a value read from an answer can only map to a
// listed name.
enum class EditTool {
    ET_Unknown,
    ET_ZoomNormal,
    ET_ZoomSingle,
    ET_TrimStandard,
    ET_TrimTce,
    ET_TrimScrub,
    ET_TrimLoop,
    ET_Selector,
    ET_GrabberTime,
    ET_GrabberSeparation,
    ET_GrabberObject,
    ET_SmartTool,
    ET_Scrubber,
    ET_PencilFreeHand,
    ET_PencilLine,
    ET_PencilTriangle,
    ET_PencilSquare,
    ET_PencilRandom,
    ET_PencilParabolic,
    ET_PencilSCurve,
};
// Same shape as the EditMode table: one entry per enumerator in declaration order, with names
// identical to the enumerator spellings.
constexpr auto enumTable(EditTool)
{
    using E = EditTool;
    return std::array{
        EnumEntry<E>{E::ET_Unknown, "ET_Unknown"},
        EnumEntry<E>{E::ET_ZoomNormal, "ET_ZoomNormal"},
        EnumEntry<E>{E::ET_ZoomSingle, "ET_ZoomSingle"},
        EnumEntry<E>{E::ET_TrimStandard, "ET_TrimStandard"},
        EnumEntry<E>{E::ET_TrimTce, "ET_TrimTce"},
        EnumEntry<E>{E::ET_TrimScrub, "ET_TrimScrub"},
        EnumEntry<E>{E::ET_TrimLoop, "ET_TrimLoop"},
        EnumEntry<E>{E::ET_Selector, "ET_Selector"},
        EnumEntry<E>{E::ET_GrabberTime, "ET_GrabberTime"},
        EnumEntry<E>{E::ET_GrabberSeparation, "ET_GrabberSeparation"},
        EnumEntry<E>{E::ET_GrabberObject, "ET_GrabberObject"},
        EnumEntry<E>{E::ET_SmartTool, "ET_SmartTool"},
        EnumEntry<E>{E::ET_Scrubber, "ET_Scrubber"},
        EnumEntry<E>{E::ET_PencilFreeHand, "ET_PencilFreeHand"},
        EnumEntry<E>{E::ET_PencilLine, "ET_PencilLine"},
        EnumEntry<E>{E::ET_PencilTriangle, "ET_PencilTriangle"},
        EnumEntry<E>{E::ET_PencilSquare, "ET_PencilSquare"},
        EnumEntry<E>{E::ET_PencilRandom, "ET_PencilRandom"},
        EnumEntry<E>{E::ET_PencilParabolic, "ET_PencilParabolic"},
        EnumEntry<E>{E::ET_PencilSCurve, "ET_PencilSCurve"},
    };
}

} // namespace tandrel::ptsl
