#pragma once

#include "api/http/HttpRequest.h"
#include "core/json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace tandrel::api {

// What a generated route gives back: the reply record (none when the body was JSON null) with
// the exchange around it.
template <class T>
struct ApiReply {
    std::optional<T> data;
    HttpRequest request; // as the route composed it, before the interceptors ran
    int statusCode = 0;
    std::string statusMessage;
    bool isRedirect = false;
    std::vector<std::string> redirects;
    HttpHeaders headers;
    // Request-local data the route declares for interceptors; never sent.
    Json extra = Json::object();
};

} // namespace tandrel::api
