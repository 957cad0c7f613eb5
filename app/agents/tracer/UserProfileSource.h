#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel::agents {

// What the tracer reads of the signed-in user.
struct TracedUser {
    std::optional<std::string> id;
    std::optional<std::string> email;
};

// The user profile as the tracer sees it: nothing while signed out. The container adapts the
// user-profile repository to this.
class UserProfileSource {
public:
    virtual ~UserProfileSource() = default;
    virtual QCoro::Task<std::optional<TracedUser>> getUserProfileData() = 0;
};

} // namespace tandrel::agents
