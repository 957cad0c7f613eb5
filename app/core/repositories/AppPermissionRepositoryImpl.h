#pragma once

#include "core/platform/MethodChannel.h"
#include "core/repositories/AppPermissionRepository.h"

namespace tandrel {

// Asks the host program over its permission channel. The host answers once every permission
// has been handled, with a map from permission name to "success" or another text.
class AppPermissionRepositoryImpl : public AppPermissionRepository {
public:
    static constexpr const char* channelName = "app_permission_channel";
    static constexpr const char* requestMethod = "requestPermissions";

    AppPermissionRepositoryImpl();

    QCoro::Task<std::map<Permission, PermissionRequestResult>> requestAndWaitForPermissions() override;

    // The result of a reply: null is an empty map; names we do not know are left out; only the
    // exact text "success" is a success. Raises FormatError for a reply that is not a map.
    static std::map<Permission, PermissionRequestResult> resultsOfReply(const Json& reply);

private:
    MethodChannel m_channel;
};

} // namespace tandrel
