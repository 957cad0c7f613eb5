#pragma once

#include "core/json/EnumTable.h"

#include <QCoro/QCoroTask>

#include <array>
#include <map>
#include <string_view>

namespace tandrel {

// The names are what the host program is sent.
enum class Permission { microphone, documentsDirectory, accessibility };

constexpr auto enumTable(Permission)
{
    using E = EnumEntry<Permission>;
    return std::array{E{Permission::microphone, "microphone"}, E{Permission::documentsDirectory, "documentsDirectory"},
                      E{Permission::accessibility, "accessibility"}};
}
constexpr std::string_view enumTypeName(Permission) { return "Permission"; }

enum class PermissionRequestResult { success, fail };

constexpr auto enumTable(PermissionRequestResult)
{
    using E = EnumEntry<PermissionRequestResult>;
    return std::array{E{PermissionRequestResult::success, "success"}, E{PermissionRequestResult::fail, "fail"}};
}
constexpr std::string_view enumTypeName(PermissionRequestResult) { return "PermissionRequestResult"; }

// Asks the host program for the permissions the assistant needs and waits for every verdict
// (the user may take a while in the system settings). Permissions the host did not answer are
// missing from the result; a channel failure reaches the caller.
class AppPermissionRepository {
public:
    virtual ~AppPermissionRepository() = default;
    virtual QCoro::Task<std::map<Permission, PermissionRequestResult>> requestAndWaitForPermissions() = 0;
};

} // namespace tandrel
