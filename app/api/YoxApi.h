#pragma once

#include "api/entity/MessageNetwork.h"
#include "api/entity/SessionResponseNetwork.h"
#include "api/entity/UsageNetwork.h"
#include "api/entity/UserProfileData.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

// The application's own routes of the backend. Every failure reaches the caller unchanged:
// HttpError for the exchange, NullValueError for a null reply, the reader's error for a reply
// that does not fit the record.
class YoxApi {
public:
    virtual ~YoxApi() = default;

    virtual QCoro::Task<UserProfileData> getUserProfile() = 0;
    virtual QCoro::Task<UserProfileData> updateUserProfile(UserProfileData profile) = 0;
    virtual QCoro::Task<SessionResponseNetwork> getSession() = 0;
    // Pages of 100 messages; a null cursor asks for the first page.
    virtual QCoro::Task<MessagesPage> listMessagesForOpenaiSession(std::string sessionId,
                                                                   std::optional<std::string> cursor) = 0;
    // Pages of 50 session ids.
    virtual QCoro::Task<SessionsPage> listOpenaiSessions(std::optional<std::string> cursor) = 0;
    virtual QCoro::Task<SaveResponse> saveUserMessage(MessageNetwork message) = 0;
    virtual QCoro::Task<UsageIngestResponseNetwork> sendUsage(UsageIngestRequestNetwork request) = 0;
};

} // namespace tandrel
