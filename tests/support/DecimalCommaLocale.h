#pragma once

#include <clocale>
#include <string>

namespace tandrel::test {

// Writes numbers with a decimal comma while it lives, as printf, strtod and std::to_string do on a
// machine set to German: Qt takes the user's locale at start, so the program meets it too. Puts
// the numeric locale back after. A test skips when the system does not have the locale:
//     DecimalCommaLocale comma;
//     if (!comma.active())
//         GTEST_SKIP() << comma.missing();
class DecimalCommaLocale {
public:
    static constexpr const char* name = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            m_old = current;
        m_active = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    bool active() const { return m_active; }
    std::string missing() const
    {
        return std::string("the locale ") + name + " is not installed (locale-gen " + name + ")";
    }

private:
    std::string m_old = "C";
    bool m_active = false;
};

} // namespace tandrel::test
