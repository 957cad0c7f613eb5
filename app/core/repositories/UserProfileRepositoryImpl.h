#pragma once

#include "core/account/AccountService.h"
#include "core/account/AuthRepository.h"
#include "core/repositories/FirebaseUserProfileDataMapper.h"
#include "core/repositories/UserProfileRepository.h"
#include "core/streams/Subscription.h"

#include <memory>

namespace tandrel {

class YoxApi;

class UserProfileRepositoryImpl : public UserProfileRepository {
public:
    // Follows the account service's user from here on: each reported user is sent to the backend.
    UserProfileRepositoryImpl(YoxApi& api, AuthRepository& auth, AccountService& account,
                              FirebaseUserProfileDataMapper mapper = {});
    ~UserProfileRepositoryImpl() override;

    ReplayStream<std::optional<UserProfileData>>& userProfileStream() override { return profile_; }
    QCoro::Task<std::optional<UserProfileData>> getUserProfileData() override;

    // Sends the profile to the backend when a user is signed in; a failure is a warning.
    QCoro::Task<void> updateUserProfileData(UserProfileData profile);

private:
    QCoro::Task<AuthStatus> firstStatus();

    YoxApi& api_;
    AuthRepository& auth_;
    AccountService& account_;
    FirebaseUserProfileDataMapper mapper_;
    ReplayStream<std::optional<UserProfileData>> profile_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    Subscription userChanges_;
};

} // namespace tandrel
