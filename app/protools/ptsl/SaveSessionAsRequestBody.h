/*
 * Carries the optional name and location for saving a session. create() passes both optionals
 * through unchanged, and jsonFields() writes each one only when it holds a value.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of SaveSessionAs; SaveSession sends it with nothing set.
struct SaveSessionAsRequestBody {
    std::optional<std::string> session_name;
    std::optional<std::string> session_location;

    bool operator==(const SaveSessionAsRequestBody&) const = default;

    // Passing std::nullopt for both gives the body SaveSession uses, which writes as an object
    // without members.
    static SaveSessionAsRequestBody create(std::optional<std::string> sessionName,
                                           std::optional<std::string> sessionLocation)
    {
        SaveSessionAsRequestBody body;
        body.session_name = std::move(sessionName);
        body.session_location = std::move(sessionLocation);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SaveSessionAsRequestBody;
        return std::tuple{
            field("session_name", &M::session_name, FieldRule::OmitIfAbsent),         // 1
            field("session_location", &M::session_location, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
