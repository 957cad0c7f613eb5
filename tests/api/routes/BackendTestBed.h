#pragma once

#include "api/ApiConfig.h"
#include "api/YoxApiImpl.h"
#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "fakebackend/FakeBackend.h"

#include <memory>
#include <optional>
#include <string>

namespace tandrel::test {

// The sign-in service as a test sets it: a user's token, nobody, or a failure.
class FakeIdTokens : public IdTokenProvider {
public:
    std::optional<std::string> token;
    bool fails = false;
    int calls = 0;

    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool forceRefresh) override
    {
        ++calls;
        forcedRefresh = forcedRefresh || forceRefresh;
        if (fails)
            throw AppError("token service down for tok-secret-1");
        // A copy: co_return of a member lvalue would move the token out of the fake.
        co_return std::optional<std::string>(token);
    }

    bool forcedRefresh = false;
};

// The fake backend and the client "yox_api" set up as the container does, pointed at it.
struct BackendTestBed {
    fakebackend::FakeBackend backend;
    std::shared_ptr<FakeIdTokens> tokens = std::make_shared<FakeIdTokens>();
    HttpClient client;
    YoxApiImpl api{client};

    explicit BackendTestBed(std::optional<HttpClientOptions> options = std::nullopt)
        : client(withBase(options ? *options : ApiConfig::yoxApiClientOptions("localhost"), backend.baseUrl()),
                 {std::make_shared<AuthInterceptor>(tokens)})
    {
    }

    static HttpClientOptions withBase(HttpClientOptions options, std::string baseUrl)
    {
        options.baseUrl = std::move(baseUrl);
        return options;
    }
};

} // namespace tandrel::test
