#pragma once

#include "core/repositories/DawAppSettingsProvider.h"

#include <string>
#include <utility>

namespace tandrel::test {

// The folder where new sessions go, as the settings would give it.
class FixedSessionFolder : public DawAppSettingsProvider {
public:
    explicit FixedSessionFolder(std::string folder) : m_folder(std::move(folder)) {}
    QCoro::Task<std::string> getSessionLocationPath() override
    {
        // A copy: g++ 12 moves from a member named in co_return.
        co_return std::string(m_folder);
    }

private:
    std::string m_folder;
};

} // namespace tandrel::test
