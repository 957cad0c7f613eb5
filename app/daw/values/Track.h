/*
 * Holds one session track as a plain record. Its jsonFields list pairs each JSON key with a member
 * for the shared record writer and reader. The optional members cover what a track may leave
 * unset: format, timebase and both parent-folder fields.
 */
#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/Timebase.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"

#include <optional>
#include <string>

namespace tandrel {

// One track of the session.
struct Track {
    std::string id; // PTSL track id
    std::string name;
    TrackType type = TrackType::unknown;
    std::optional<TrackFormat> format;
    std::optional<Timebase> timebase;
    bool isMuted = false;
    bool isSoloed = false;
    bool isSoloSafe = false;
    bool isRecordEnabled = false;
    bool isSelected = false;
    bool isHidden = false;
    std::optional<std::string> parentFolderName;
    std::optional<std::string> parentFolderId;

    bool operator==(const Track&) const = default;

    // Each key here maps to the member beside it. A member added to the struct but not listed here
    // gets no key in this record's JSON.
    static constexpr auto jsonFields()
    {
        return std::tuple{
            field("id", &Track::id),
            field("name", &Track::name),
            field("type", &Track::type),
            field("format", &Track::format),
            field("timebase", &Track::timebase),
            field("isMuted", &Track::isMuted),
            field("isSoloed", &Track::isSoloed),
            field("isSoloSafe", &Track::isSoloSafe),
            field("isRecordEnabled", &Track::isRecordEnabled),
            field("isSelected", &Track::isSelected),
            field("isHidden", &Track::isHidden),
            field("parentFolderName", &Track::parentFolderName),
            field("parentFolderId", &Track::parentFolderId),
        };
    }

    // Enums by their names, absent optionals as null.
    Json toJson() const { return recordToJson(*this); }
    // "Track" is passed as the where text that names this record in read errors.
    static Track fromJson(const Json& json) { return recordFromJson<Track>(json, "Track"); }
};

} // namespace tandrel
