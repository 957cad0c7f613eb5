// The bodies of the backends' error replies, as each client reads them: the first byte picks the
// road (0: the server-command route's failure, whose body is logged in its text form; 1: the
// account service's refusal, whose body names the error code), the rest is the body. No road may
// fail with anything but its own clear error, whatever the body's size, depth or bytes.

#include "FuzzSupport.h"

#include "api/client/YoxApiService.h"
#include "api/http/HttpError.h"
#include "core/account/IdentityToolkitClient.h"
#include "core/errors/GeneralError.h"

#include "support/TestSupport.h"

#include <memory>
#include <string>

using namespace tandrel;
using fuzz::require;

namespace {

// Fails every request before it leaves, as the server would have: with this status and body.
class FailingExchange : public HttpInterceptor {
public:
    std::string body;

    QCoro::Task<void> onRequest(HttpRequest& request) override
    {
        throw HttpError(HttpErrorKind::badResponse, request.route(), "the reply has status 500", 500, body);
        co_return;
    }
    void onResponse(const HttpRequest&, HttpResponse&) override {}
    void onError(const HttpRequest&, const HttpError&) override {}
};

std::shared_ptr<FailingExchange> failing = std::make_shared<FailingExchange>();
std::unique_ptr<api::YoxApiService> service;

void serverCommandFailure(std::string_view body)
{
    failing->body = std::string(body);
    api::YOXRequest request = api::YOXRequest::create([](api::Builder<api::YOXRequest>& b) {
        b.set<&api::YOXRequest::prompt>("Remove bus 1 of Bass");
    });
    try {
        test::run(service->processMessage(std::move(request)));
        require(false, "a failed route gave a reply", body);
    } catch (const GeneralError& error) {
        require(std::string(error.what()).find("API Request Failed: 500") != std::string::npos,
                "the failure does not name the status", error.what());
    }
}

void accountRefusal(std::string_view body)
{
    const std::string code = refusalCodeOfReplyBody(body);
    bool plain = !code.empty();
    for (const char c : code)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    require(plain, "a refusal's code is not a plain error code", code);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startQt();
    service = std::make_unique<api::YoxApiService>(std::make_shared<api::TandrelApi>(
        "http://127.0.0.1:9", std::vector<std::shared_ptr<HttpInterceptor>>{failing}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto body = fuzz::textOf(data + 1, size - 1);
    if (data[0] % 2 == 0)
        serverCommandFailure(body);
    else
        accountRefusal(body);
    return 0;
}
