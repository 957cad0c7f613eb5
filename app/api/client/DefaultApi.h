#pragma once

#include "api/client/ApiReply.h"
#include "api/http/HttpClient.h"
#include "api/models/ServerCommandModels.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace tandrel::api {

// The server-command route. Shares the HTTP client of the TandrelApi that made it.
class DefaultApi {
public:
    explicit DefaultApi(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

    // POST "/message". Raises RouteCodecError when the request cannot be written or the reply
    // not read, and the client's own errors (HttpError, FormatError) unchanged.
    QCoro::Task<ApiReply<YOXResponse>> processMessageMessagePost(YOXRequest yoXRequest) const;

private:
    std::shared_ptr<HttpClient> client_;
};

} // namespace tandrel::api
