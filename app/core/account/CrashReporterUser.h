#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

// The user that crash reports carry; an empty one (no id, no e-mail) after sign-out.
struct CrashReportUser {
    std::optional<std::string> id;
    std::optional<std::string> email;

    bool operator==(const CrashReportUser&) const = default;
};

// The crash reporter's scope as the sign-in keeps it in step.
class CrashReporterUser {
public:
    virtual ~CrashReporterUser() = default;

    virtual QCoro::Task<void> setUser(CrashReportUser user) = 0;
};

} // namespace tandrel
