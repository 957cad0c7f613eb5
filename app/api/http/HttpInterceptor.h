#pragma once

#include "api/http/HttpError.h"
#include "api/http/HttpRequest.h"

#include <QCoro/QCoroTask>

namespace tandrel {

// One step of the client's chain. onRequest may change the request (headers) or raise to fail
// it; onResponse and onError see what came back, in the order the interceptors were given.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    virtual QCoro::Task<void> onRequest(HttpRequest& request) = 0;
    virtual void onResponse(const HttpRequest& request, HttpResponse& response) = 0;
    virtual void onError(const HttpRequest& request, const HttpError& error) = 0;
};

} // namespace tandrel
