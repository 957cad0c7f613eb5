#pragma once

#include "api/client/DefaultApi.h"
#include "api/client/TandrelApi.h"
#include "api/http/HttpInterceptor.h"
#include "api/models/ServerCommandModels.h"
#include "core/config/AppConfig.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace tandrel::api {

// The application's door to the server-command route. Made once at start-up; the container
// also hands its TandrelApi to the session pass, so both share one HTTP client.
class YoxApiService {
public:
    // The TandrelApi for the configured environment's base URL, with the given interceptors.
    static QCoro::Task<std::shared_ptr<YoxApiService>>
    create(AppConfig config, std::vector<std::shared_ptr<HttpInterceptor>> interceptors);

    explicit YoxApiService(std::shared_ptr<TandrelApi> api);
    virtual ~YoxApiService() = default;

    const std::shared_ptr<TandrelApi>& tandrelApi() const { return api_; }
    const DefaultApi& defaultApi() const { return defaultApi_; }

    // Sends the request and gives the reply. Every HTTP client error is logged once and
    // replaced by GeneralError "API Request Failed: <status>" ("Unknown" without a reply); a
    // null reply is GeneralError "Received null response from API"; anything else passes.
    virtual QCoro::Task<YOXResponse> processMessage(YOXRequest request);

private:
    std::shared_ptr<TandrelApi> api_;
    DefaultApi defaultApi_;
};

} // namespace tandrel::api
