/*
 * Maps each backend route to an HttpRequest and turns the reply body into the route's record type.
 * makeRequest composes the method, path, query and optional JSON body. fetch sends the request
 * through the shared client, rejects a null body and hands any other body to the record's
 * fromJson. Most methods return fetch's task directly. The session-message listing builds its
 * request first and awaits fetch inside its own coroutine.
 */
#include "YoxApiImpl.h"

#include "api/http/HttpError.h"

#include <utility>
#include <vector>

namespace tandrel {

namespace {

using Query = std::vector<std::pair<std::string, std::optional<std::string>>>;

// For example, {{"limit","100"},{"cursor",nullopt}} yields only limit=100, so a first-page request
// carries no cursor parameter.
HttpRequest makeRequest(std::string method, std::string path, const Query& query, std::optional<Json> body = {})
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    // Table order; null values are left out.
    for (const auto& [key, value] : query)
        if (value)
            request.query.emplace_back(key, *value);
    request.body = std::move(body);
    return request;
}

// The reply's body as the record: null is its own error, anything else goes to the reader.
template <class R>
QCoro::Task<R> fetch(HttpClient& client, HttpRequest request)
{
    // Taken before the request is moved into send, so the error text can still name the route.
    const std::string route = request.route();
    HttpResponse response = co_await client.send(std::move(request));
    if (response.body.is_null())
        throw NullValueError(route + ": the reply is null");
    R record = R::fromJson(response.body);
    co_return record;
}

} // namespace

QCoro::Task<UserProfileData> YoxApiImpl::getUserProfile()
{
    return fetch<UserProfileData>(client_, makeRequest("GET", "/users/me", {}));
}

QCoro::Task<UserProfileData> YoxApiImpl::updateUserProfile(UserProfileData profile)
{
    // The whole profile goes as the body, and the record read from the reply is returned rather
    // than the input.
    return fetch<UserProfileData>(client_, makeRequest("PUT", "/users/me", {}, profile.toJson()));
}

QCoro::Task<SessionResponseNetwork> YoxApiImpl::getSession()
{
    return fetch<SessionResponseNetwork>(client_, makeRequest("GET", "/session", {{"provider", "openai"}}));
}

QCoro::Task<MessagesPage> YoxApiImpl::listMessagesForOpenaiSession(std::string sessionId,
                                                                   std::optional<std::string> cursor)
{
    // The id is one path segment, whatever it holds; raised inside the task like every failure.
    HttpRequest request = makeRequest("GET", "/message-history/by-openai-session/" + pathSegment(sessionId, "session id"),
                                      {{"limit", std::to_string(messagesPageSize)}, {"cursor", cursor}});
    MessagesPage page = co_await fetch<MessagesPage>(client_, std::move(request));
    co_return page;
}

QCoro::Task<SessionsPage> YoxApiImpl::listOpenaiSessions(std::optional<std::string> cursor)
{
    // The previous page's cursor is passed through unchanged, and the page size is fixed at
    // sessionsPageSize (50).
    return fetch<SessionsPage>(client_, makeRequest("GET", "/message-history/openai-sessions",
                                                    {{"limit", std::to_string(sessionsPageSize)}, {"cursor", cursor}}));
}

QCoro::Task<SaveResponse> YoxApiImpl::saveUserMessage(MessageNetwork message)
{
    return fetch<SaveResponse>(client_, makeRequest("POST", "/message-history", {}, message.toJson()));
}

QCoro::Task<UsageIngestResponseNetwork> YoxApiImpl::sendUsage(UsageIngestRequestNetwork request)
{
    return fetch<UsageIngestResponseNetwork>(client_, makeRequest("POST", "/billing/usage", {}, request.toJson()));
}

} // namespace tandrel
