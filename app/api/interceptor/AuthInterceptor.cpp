#include "AuthInterceptor.h"

namespace tandrel {

AuthInterceptor::AuthInterceptor(std::shared_ptr<IdTokenProvider> tokens) : tokens_(std::move(tokens)) {}

QCoro::Task<void> AuthInterceptor::onRequest(HttpRequest& request)
{
    std::shared_ptr<IdTokenProvider> tokens = tokens_;
    if (!tokens)
        co_return; // no sign-in service: nobody is signed in
    std::optional<std::string> token;
    bool failed = false;
    try {
        token = co_await tokens->currentUserIdToken(false);
    } catch (const std::exception&) {
        // The provider's own text stays out: it may quote what it was given.
        failed = true;
    }
    if (failed)
        throw AuthenticationError(request.route() + ": the ID token of the signed-in user could not be had");
    if (token)
        setHeader(request.headers, "Authorization", "Bearer " + *token);
}

} // namespace tandrel
