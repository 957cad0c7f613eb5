#pragma once

#include "api/YoxApi.h"
#include "api/http/HttpClient.h"

namespace tandrel {

// A thin route layer over the shared client "yox_api" (owned by the container): no state, no
// cache, no retry, no log.
class YoxApiImpl : public YoxApi {
public:
    explicit YoxApiImpl(HttpClient& client) : client_(client) {}

    QCoro::Task<UserProfileData> getUserProfile() override;
    QCoro::Task<UserProfileData> updateUserProfile(UserProfileData profile) override;
    QCoro::Task<SessionResponseNetwork> getSession() override;
    QCoro::Task<MessagesPage> listMessagesForOpenaiSession(std::string sessionId,
                                                           std::optional<std::string> cursor) override;
    QCoro::Task<SessionsPage> listOpenaiSessions(std::optional<std::string> cursor) override;
    QCoro::Task<SaveResponse> saveUserMessage(MessageNetwork message) override;
    QCoro::Task<UsageIngestResponseNetwork> sendUsage(UsageIngestRequestNetwork request) override;

    static constexpr int messagesPageSize = 100;
    static constexpr int sessionsPageSize = 50;

private:
    HttpClient& client_;
};

} // namespace tandrel
