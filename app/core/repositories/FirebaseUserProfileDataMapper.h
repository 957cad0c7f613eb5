#pragma once

#include "api/entity/UserProfileData.h"
#include "core/account/AccountService.h"

namespace tandrel {

// The account service's user as a profile to send: its display name (empty when it has none),
// active, nothing else.
class FirebaseUserProfileDataMapper {
public:
    UserProfileData operator()(const AccountUser& user) const;
};

} // namespace tandrel
