/*
 * Appends a session-pass entry by posting its request to "/session-pass/entry" through the shared
 * generated POST route.
 */
#include "SessionPassApi.h"

#include "api/client/GeneratedRoute.h"

namespace tandrel::api {

QCoro::Task<ApiReply<SessionPassEntryResponse>>
SessionPassApi::appendSessionPassEntrySessionPassEntryPost(SessionPassEntryRequest sessionPassEntryRequest) const
{
    return postModel<SessionPassEntryResponse>(client_, "/session-pass/entry", std::move(sessionPassEntryRequest));
}

} // namespace tandrel::api
