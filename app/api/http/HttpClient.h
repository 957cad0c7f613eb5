#pragma once

#include "api/http/HttpInterceptor.h"
#include "api/http/HttpRequest.h"
#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace tandrel {

struct HttpClientOptions {
    std::string baseUrl; // an origin: "https://host" or "http://127.0.0.1:8000"
    std::chrono::milliseconds connectTimeout{30'000};
    // The longest silence while the reply comes in.
    std::chrono::milliseconds receiveTimeout{30'000};
    // The longest a whole exchange may take, however steadily the reply trickles in; zero for none.
    std::chrono::milliseconds deadline{60'000};
    HttpHeaders defaultHeaders;
    std::int64_t maxReplyBytes = 16 * 1024 * 1024;
    int maxNestingDepth = 64;
};

// The application's JSON-over-HTTP client: a base URL, time-outs, default headers and a chain of
// interceptors over one QNetworkAccessManager. Every reply body is decoded as JSON. Redirects are
// followed only within the base URL's origin, so headers and bodies never reach another host.
class HttpClient {
public:
    HttpClient(HttpClientOptions options, std::vector<std::shared_ptr<HttpInterceptor>> interceptors);
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return options_; }

    // Sends the request and gives the decoded reply. Raises HttpError for a failed exchange, a
    // redirect to another origin or a status outside 200 to 299, FormatError for a body that is
    // not JSON or nests too deep, and whatever an interceptor's onRequest raises.
    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    QCoro::Task<HttpResponse> exchange(const HttpRequest& request);

    HttpClientOptions options_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace tandrel
