/*
 * Declares the JSON shape of the user profile, mapping members to snake_case keys, with name taken
 * from display_name. The timestamps are optional IsoDateTime values, so present ones go through
 * IsoDateTime::parse and raise FormatError on text it refuses.
 */
#pragma once

#include "api/entity/EntityRecord.h"
#include "api/entity/IsoDateTime.h"

#include <optional>
#include <string>

namespace tandrel {

// The signed-in user's profile as the backend keeps it (GET and PUT /users/me).
struct UserProfileData {
    std::string name;
    std::optional<std::string> id;
    std::optional<std::string> email;
    std::optional<std::string> photoUrl;
    // The only field here marked FieldRule::Defaulted; its initializer is true.
    bool isActive = true;
    // An offset such as "+02:00" is moved to UTC by parse.
    std::optional<IsoDateTime> createdAt;
    std::optional<IsoDateTime> updatedAt;
    std::optional<IsoDateTime> lastLogin;

    static constexpr auto jsonFields()
    {
        using R = UserProfileData;
        return std::tuple{entityField("name", "display_name", &R::name),
                          entityField("id", "id", &R::id),
                          entityField("email", "email", &R::email),
                          entityField("photoUrl", "photo_url", &R::photoUrl),
                          entityField("isActive", "is_active", &R::isActive, FieldRule::Defaulted),
                          entityField("createdAt", "created_at", &R::createdAt),
                          entityField("updatedAt", "updated_at", &R::updatedAt),
                          entityField("lastLogin", "last_login", &R::lastLogin)};
    }
    TANDREL_ENTITY(UserProfileData)
};

} // namespace tandrel
