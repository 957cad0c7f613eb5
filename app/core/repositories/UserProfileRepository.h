#pragma once

#include "api/entity/UserProfileData.h"
#include "core/streams/ReplayStream.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tandrel {

// The backend's profile of the signed-in user.
class UserProfileRepository {
public:
    virtual ~UserProfileRepository() = default;

    // The latest profile, or nothing after sign-out; replayed to each new listener.
    virtual ReplayStream<std::optional<UserProfileData>>& userProfileStream() = 0;
    // Fetches and publishes the profile; nothing when nobody is signed in. Never fails.
    virtual QCoro::Task<std::optional<UserProfileData>> getUserProfileData() = 0;
};

} // namespace tandrel
