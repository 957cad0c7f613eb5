#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

// The settings the DAW layer reads: where new sessions are created. It lives in the core so the
// application settings can implement it; the DAW back end only reads it.
class DawAppSettingsProvider {
public:
    virtual ~DawAppSettingsProvider() = default;

    virtual QCoro::Task<std::string> getSessionLocationPath() = 0;
};

} // namespace tandrel
