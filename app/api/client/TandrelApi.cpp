#include "TandrelApi.h"

#include <chrono>
#include <utility>

namespace tandrel::api {

namespace {

HttpClientOptions clientOptions(std::string baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(30);
    options.deadline = 2 * options.receiveTimeout;
    // No default headers: each route sets its own content type.
    return options;
}

} // namespace

TandrelApi::TandrelApi(std::string baseUrl, std::vector<std::shared_ptr<HttpInterceptor>> interceptors)
    : client_(std::make_shared<HttpClient>(clientOptions(std::move(baseUrl)), std::move(interceptors)))
{
}

} // namespace tandrel::api
