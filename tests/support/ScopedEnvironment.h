#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tandrel::test {

// Sets (or, with no value, unsets) an environment variable while it lives, then puts back what
// was there before. Given only the name, it leaves the variable as it is and puts it back after
// whatever the scope did to it.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
    }
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : ScopedEnvironment(name)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace tandrel::test
