#pragma once

#include "api/client/TandrelApi.h"
#include "api/client/YoxApiService.h"
#include "api/interceptor/AuthInterceptor.h"
#include "api/routes/BackendTestBed.h"
#include "fakebackend/FakeBackend.h"

#include <memory>
#include <string>

namespace tandrel::test {

// The fake backend and the generated client over it, with one AuthInterceptor as the container
// gives it.
struct ClientTestBed {
    fakebackend::FakeBackend backend;
    std::shared_ptr<FakeIdTokens> tokens = std::make_shared<FakeIdTokens>();
    std::shared_ptr<api::TandrelApi> tandrelApi =
        std::make_shared<api::TandrelApi>(backend.baseUrl(), std::vector<std::shared_ptr<HttpInterceptor>>{
                                                                 std::make_shared<AuthInterceptor>(tokens)});
    api::YoxApiService service{tandrelApi};
};

// A base URL where nobody listens: a backend that has gone.
inline std::string deadBaseUrl()
{
    fakebackend::FakeBackend gone;
    return gone.baseUrl();
}

} // namespace tandrel::test
