#pragma once

#include "api/client/ApiReply.h"
#include "api/http/HttpClient.h"
#include "api/models/SessionPassModels.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tandrel::api {

// The session-pass route. Shares the HTTP client of the TandrelApi that made it.
class SessionPassApi {
public:
    explicit SessionPassApi(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

    // POST "/session-pass/entry"; fails as DefaultApi's route does.
    QCoro::Task<ApiReply<SessionPassEntryResponse>>
    appendSessionPassEntrySessionPassEntryPost(SessionPassEntryRequest sessionPassEntryRequest) const;

private:
    std::shared_ptr<HttpClient> client_;
};

} // namespace tandrel::api
