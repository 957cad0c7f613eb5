/*
 * Declares the file-list filters and their enum table. Each entry pairs the identifier name that
 * fileLocationTypeFilterFromString matches against with a display text qualified by the type name.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Filters of the session's file list.
enum class FileLocationTypeFilter { allFiles, onTimelineFiles, notOnTimelineFiles, onlineFiles, offlineFiles, audioFiles, videoFiles, renderedFiles, selectedClipsTimeline, selectedClipsClipsList };

// The names are what text input must spell, in any case: "ONLINEFILES" matches onlineFiles, while
// "online files" falls back to allFiles.
constexpr auto enumTable(FileLocationTypeFilter)
{
    using E = FileLocationTypeFilter;
    return std::array{
        EnumEntry<E>{E::allFiles, "allFiles", "FileLocationTypeFilter.allFiles"},
        EnumEntry<E>{E::onTimelineFiles, "onTimelineFiles", "FileLocationTypeFilter.onTimelineFiles"},
        EnumEntry<E>{E::notOnTimelineFiles, "notOnTimelineFiles", "FileLocationTypeFilter.notOnTimelineFiles"},
        EnumEntry<E>{E::onlineFiles, "onlineFiles", "FileLocationTypeFilter.onlineFiles"},
        EnumEntry<E>{E::offlineFiles, "offlineFiles", "FileLocationTypeFilter.offlineFiles"},
        EnumEntry<E>{E::audioFiles, "audioFiles", "FileLocationTypeFilter.audioFiles"},
        EnumEntry<E>{E::videoFiles, "videoFiles", "FileLocationTypeFilter.videoFiles"},
        EnumEntry<E>{E::renderedFiles, "renderedFiles", "FileLocationTypeFilter.renderedFiles"},
        EnumEntry<E>{E::selectedClipsTimeline, "selectedClipsTimeline", "FileLocationTypeFilter.selectedClipsTimeline"},
        EnumEntry<E>{E::selectedClipsClipsList, "selectedClipsClipsList", "FileLocationTypeFilter.selectedClipsClipsList"},
    };
}

// Returns the qualified text, such as "FileLocationTypeFilter.audioFiles", not the bare name.
std::string toString(FileLocationTypeFilter filter);

// The value whose name equals the text, ignoring case; allFiles otherwise.
FileLocationTypeFilter fileLocationTypeFilterFromString(std::string_view text);

} // namespace tandrel
