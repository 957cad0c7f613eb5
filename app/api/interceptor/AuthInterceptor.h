#pragma once

#include "api/http/HttpInterceptor.h"
#include "api/interceptor/IdTokenProvider.h"
#include "core/errors/AppError.h"

#include <memory>

namespace tandrel {

// The signed-in user's ID token could not be had; the request was not sent.
class AuthenticationError : public AppError {
public:
    using AppError::AppError;
};

// Puts "Authorization: Bearer <ID token>" on every request while a user is signed in. Holds no
// token: the provider is asked anew for each request. Replies and errors pass unchanged (a 401
// is not retried).
class AuthInterceptor : public HttpInterceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<IdTokenProvider> tokens);

    QCoro::Task<void> onRequest(HttpRequest& request) override;
    void onResponse(const HttpRequest&, HttpResponse&) override {}
    void onError(const HttpRequest&, const HttpError&) override {}

private:
    std::shared_ptr<IdTokenProvider> tokens_;
};

} // namespace tandrel
