#pragma once

#include "api/entity/EntityRecord.h"

#include <cstdint>
#include <string>

namespace tandrel {

// The realtime client secret. Its text form shows only the expiry.
struct ClientSecretNetwork {
    std::string value;
    std::int64_t expiresAt = 0; // seconds since the Unix epoch

    static constexpr auto jsonFields()
    {
        return std::tuple{secretField("value", "value", &ClientSecretNetwork::value),
                          entityField("expiresAt", "expires_at", &ClientSecretNetwork::expiresAt)};
    }
    TANDREL_ENTITY(ClientSecretNetwork)
};

// Reply of GET /session.
struct SessionResponseNetwork {
    std::string id;
    std::string model = "gpt-realtime";
    ClientSecretNetwork clientSecret;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("id", "id", &SessionResponseNetwork::id),
                          entityField("model", "model", &SessionResponseNetwork::model, FieldRule::Defaulted),
                          entityField("clientSecret", "client_secret", &SessionResponseNetwork::clientSecret)};
    }
    TANDREL_ENTITY(SessionResponseNetwork)
};

} // namespace tandrel
