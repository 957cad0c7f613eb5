#pragma once

#include "api/client/ApiReply.h"
#include "api/client/RouteCodecError.h"
#include "api/http/HttpClient.h"
#include "api/models/Model.h"
#include "core/log/StackTrace.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace tandrel::api {

// One generated POST route: the body written in object form, the reply read back as `Reply`.
// Writing and reading failures become RouteCodecError; the client's own errors pass unchanged.
// Everything is taken by value: the task may outlive the route object that started it.
template <class Reply, class Body>
QCoro::Task<ApiReply<Reply>> postModel(std::shared_ptr<HttpClient> client, std::string path, Body body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    // The route also declares an optional "authorization" header; nothing ever fills it, so it
    // is not sent and AuthInterceptor's header stands alone.
    setHeader(request.headers, "Content-Type", "application/json");
    Json extra = Json::object();
    extra["secure"] = Json::array(); // no security scheme declared

    try {
        request.body = writeObjectForm(body);
    } catch (const std::exception&) {
        // Nothing is sent.
        throw RouteCodecError(request.route(), std::current_exception(), currentStackTrace());
    }

    HttpResponse response = co_await client->send(request);

    ApiReply<Reply> reply;
    if (!response.body.is_null()) {
        Result<Reply> read = tryReadObjectForm<Reply>(response.body);
        if (!read) {
            try {
                read.error().raise();
            } catch (const std::exception&) {
                throw RouteCodecError(request.route(), std::current_exception(), currentStackTrace(), response.status,
                                      tandrel::json::dumpSafe(response.body));
            }
        }
        reply.data = std::move(read).value();
    }
    reply.request = std::move(request);
    reply.statusCode = response.status;
    reply.statusMessage = std::move(response.statusText);
    reply.isRedirect = !response.redirects.empty();
    reply.redirects = std::move(response.redirects);
    reply.headers = std::move(response.headers);
    reply.extra = std::move(extra);
    co_return reply;
}

} // namespace tandrel::api
