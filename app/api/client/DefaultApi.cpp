/*
 * Sends the server-command request through the shared generated POST route helper.
 */
#include "DefaultApi.h"

#include "api/client/GeneratedRoute.h"

namespace tandrel::api {

QCoro::Task<ApiReply<YOXResponse>> DefaultApi::processMessageMessagePost(YOXRequest yoXRequest) const
{
    return postModel<YOXResponse>(client_, "/message", std::move(yoXRequest));
}

} // namespace tandrel::api
