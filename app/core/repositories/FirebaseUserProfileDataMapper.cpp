/*
 * Maps an account user to a profile: its display name or empty, always active.
 */
#include "FirebaseUserProfileDataMapper.h"

namespace tandrel {

UserProfileData FirebaseUserProfileDataMapper::operator()(const AccountUser& user) const
{
    UserProfileData profile;
    profile.name = user.displayName.value_or("");
    profile.isActive = true;
    return profile;
}

} // namespace tandrel
