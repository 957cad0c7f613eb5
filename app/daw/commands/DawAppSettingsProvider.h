#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

// The settings the DAW layer reads: where new sessions are created.
class DawAppSettingsProvider {
public:
    virtual ~DawAppSettingsProvider() = default;

    virtual QCoro::Task<std::string> getSessionLocationPath() = 0;
};

} // namespace tandrel
