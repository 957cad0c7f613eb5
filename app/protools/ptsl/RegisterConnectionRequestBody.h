/*
 * Holds the RegisterConnection request body as two optional strings. create() fills both with the
 * application's fixed identity, and jsonFields() lists them in tag order with OmitIfAbsent, so a
 * default-constructed body writes neither field.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of RegisterConnection: who we are to Pro Tools.
struct RegisterConnectionRequestBody {
    std::optional<std::string> company_name;
    std::optional<std::string> application_name;

    bool operator==(const RegisterConnectionRequestBody&) const = default;

    // Both names are set here, so a body made by create() always writes both.
    static RegisterConnectionRequestBody create()
    {
        RegisterConnectionRequestBody body;
        body.company_name = "Tandrel";
        body.application_name = "Tandrel-app";
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = RegisterConnectionRequestBody;
        return std::tuple{
            field("company_name", &M::company_name, FieldRule::OmitIfAbsent),         // 1
            field("application_name", &M::application_name, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
