/*
 * Sends the host every known permission name in one request and turns its reply map into results
 * keyed by Permission.
 */
#include "core/repositories/AppPermissionRepositoryImpl.h"

#include "core/errors/AppError.h"

namespace tandrel {

AppPermissionRepositoryImpl::AppPermissionRepositoryImpl() : m_channel(channelName) {}

std::map<Permission, PermissionRequestResult> AppPermissionRepositoryImpl::resultsOfReply(const Json& reply)
{
    std::map<Permission, PermissionRequestResult> results;
    if (reply.is_null())
        return results;
    if (!reply.is_object())
        throw FormatError(std::string("The permission reply is not a map but ") + json::typeName(reply));
    // Keys that name no Permission are skipped, and any value other than the string "success"
    // counts as a fail. Example: {"microphone":"success","camera":"success","accessibility":true}
    // gives microphone success and accessibility fail.
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        const auto permission = enumFromName<Permission>(it.key());
        if (!permission)
            continue;
        const bool granted = it.value().is_string() && it.value().get<std::string>() == "success";
        results[*permission] = granted ? PermissionRequestResult::success : PermissionRequestResult::fail;
    }
    return results;
}

QCoro::Task<std::map<Permission, PermissionRequestResult>> AppPermissionRepositoryImpl::requestAndWaitForPermissions()
{
    // The names follow the enum table's order,
    // ["microphone","documentsDirectory","accessibility"], and go under the "permissions"
    // argument.
    Json names = Json::array();
    for (const Permission permission : enumValues<Permission>())
        names.push_back(std::string(enumName(permission)));
    Json arguments = Json::object();
    arguments["permissions"] = std::move(names);
    std::string method = requestMethod;
    const Json reply = co_await m_channel.invokeMethod(std::move(method), std::move(arguments));
    auto results = resultsOfReply(reply);
    co_return results;
}

} // namespace tandrel
