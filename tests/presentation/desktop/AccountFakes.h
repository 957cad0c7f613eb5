/*
 * Fake profile repository for the desktop tests. A test publishes profiles into a replay stream,
 * and the holder under test subscribes to that stream. Each refresh is counted and answers with
 * the latest published profile.
 */
#pragma once

#include "support/presentation/FakeAuthRepository.h"
#include "core/repositories/UserProfileRepository.h"

#include <functional>
#include <stdexcept>

namespace tandrel::test {

// The profile stream as a test fills it; a refresh only counts.
class FakeUserProfileRepository : public UserProfileRepository {
public:
    ReplayStream<std::optional<UserProfileData>>& userProfileStream() override { return m_profiles; }
    QCoro::Task<std::optional<UserProfileData>> getUserProfileData() override
    {
        ++refreshes;
        // value() is empty until something is published, and value_or turns that case into no
        // profile.
        co_return m_profiles.value().value_or(std::nullopt);
    }

    void publish(std::optional<UserProfileData> profile) { m_profiles.add(std::move(profile)); }
    static UserProfileData named(std::string name)
    {
        UserProfileData profile;
        profile.name = std::move(name);
        // The id is fixed, so two named profiles differ only by name.
        profile.id = "user-1";
        return profile;
    }

    int refreshes = 0;

private:
    ReplayStream<std::optional<UserProfileData>> m_profiles;
};

} // namespace tandrel::test
