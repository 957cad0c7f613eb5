#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::api {
struct YOXResponse;
}

namespace tandrel::agents {

// Runs the operations of a backend reply one after another.
class CommandRunner {
public:
    using FailureCallback = std::function<void(const std::string& operationType, const std::string& error)>;
    using ProgressCallback = std::function<void(const std::string& operationType, double fraction)>;
    // The command's result value, null when it has none.
    using SuccessCallback = std::function<void(const std::string& operationType, const Json& value)>;

    // Every operation is tried: one that cannot be built (no data, no matching command, a key
    // missing or of the wrong type) or whose command fails or throws is reported to onFailure
    // and the next one runs. The run's log goes into the session pass as "app_operations",
    // unless the reply held no operation at all.
    static QCoro::Task<void> runFromResponse(std::shared_ptr<DAWFacade> facade, FailureCallback onFailure,
                                             ProgressCallback onProgress, SuccessCallback onSuccess,
                                             api::YOXResponse response);
};

} // namespace tandrel::agents
