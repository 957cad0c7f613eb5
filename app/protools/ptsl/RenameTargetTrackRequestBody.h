/*
 * Holds the RenameTargetTrack body. create() sets both names from its arguments, and jsonFields()
 * writes new_name, then current_name, leaving each out only while it is unset.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of RenameTargetTrack; the track is found by its current name, not by id.
struct RenameTargetTrackRequestBody {
    std::optional<std::string> new_name;
    std::optional<std::string> current_name;

    bool operator==(const RenameTargetTrackRequestBody&) const = default;

    // An empty string still counts as set and is written, because only absent optionals are left
    // out.
    static RenameTargetTrackRequestBody create(std::string newName, std::string currentName)
    {
        RenameTargetTrackRequestBody body;
        body.new_name = std::move(newName);
        body.current_name = std::move(currentName);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = RenameTargetTrackRequestBody;
        return std::tuple{
            field("new_name", &M::new_name, FieldRule::OmitIfAbsent),         // 2
            field("current_name", &M::current_name, FieldRule::OmitIfAbsent), // 3
        };
    }
};

} // namespace tandrel::ptsl
