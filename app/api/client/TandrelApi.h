#pragma once

#include "api/client/DefaultApi.h"
#include "api/client/SessionPassApi.h"
#include "api/http/HttpClient.h"
#include "api/http/HttpInterceptor.h"

#include <memory>
#include <string>
#include <vector>

namespace tandrel::api {

// The root of the generated backend client: one HTTP client (30 s time-outs, no default headers,
// the given interceptors in order) shared by the route objects it hands out.
class TandrelApi {
public:
    TandrelApi(std::string baseUrl, std::vector<std::shared_ptr<HttpInterceptor>> interceptors);

    // A new route object over the same client on every call; they hold no state of their own.
    DefaultApi getDefaultApi() const { return DefaultApi(client_); }
    SessionPassApi getSessionPassApi() const { return SessionPassApi(client_); }

    const HttpClient& httpClient() const { return *client_; }

private:
    std::shared_ptr<HttpClient> client_;
};

} // namespace tandrel::api
