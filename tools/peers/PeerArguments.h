/*
 * A builder: each call records an Option holding a name, a placeholder (null for a flag) and a
 * setter closure that captures the caller's variable by reference, so those variables must outlive
 * read(). read() matches each argument to an exact name, takes the next argument as its value when
 * there is a placeholder, and calls the setter. Options not given leave their variables as they
 * were.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::peers {

// The command line of a test peer run by hand: "--name N" whole numbers in a range, "--name TEXT"
// texts and "--name" flags, nothing else. read() says what is wrong on stderr and gives false.
class PeerArguments {
public:
    explicit PeerArguments(const char* program) : m_program(program) {}

    // The range defaults to T's limits: for uint16_t that is 0 to 65535, so "--port 70000" or
    // "--port -1" is refused.
    template <class T>
    PeerArguments& number(const char* name, const char* placeholder, T& target, long min = std::numeric_limits<T>::min(),
                          long max = std::numeric_limits<T>::max())
    {
        return addNumber(name, placeholder, min, max, [&target](long value) { target = static_cast<T>(value); });
    }

    // The optional stays empty unless the option is given.
    template <class T>
    PeerArguments& number(const char* name, const char* placeholder, std::optional<T>& target,
                          long min = std::numeric_limits<T>::min(), long max = std::numeric_limits<T>::max())
    {
        return addNumber(name, placeholder, min, max, [&target](long value) { target = static_cast<T>(value); });
    }

    PeerArguments& text(const char* name, const char* placeholder, std::string& target)
    {
        m_options.push_back({name, placeholder, [&target](const char* value) {
                                 target = value;
                                 return true;
                             }});
        return *this;
    }

    PeerArguments& flag(const char* name, bool& target)
    {
        // The assignment yields true, so a flag never fails.
        m_options.push_back({name, nullptr, [&target](const char*) { return target = true; }});
        return *this;
    }

    bool read(int argc, char** argv) const
    {
        for (int i = 1; i < argc; ++i) {
            const Option* option = find(argv[i]);
            // An unknown argument, or a value option as the last argument, prints the usage. A
            // repeated option is set again, so the last one wins.
            if (!option || (option->placeholder && i + 1 >= argc))
                return usage();
            // The value is consumed, so it is never matched as a name: "--port --status" tries
            // "--status" as the port and fails.
            const char* value = option->placeholder ? argv[++i] : nullptr;
            if (!option->set(value)) {
                // Drops the name's first two characters, giving e.g. "otlpreceiver: bad port abc".
                std::fprintf(stderr, "%s: bad %s %s\n", m_program, option->name.c_str() + 2, value);
                return false;
            }
        }
        return true;
    }

private:
    struct Option {
        std::string name;
        const char* placeholder; // none for a flag
        std::function<bool(const char*)> set;
    };

    PeerArguments& addNumber(const char* name, const char* placeholder, long min, long max,
                             std::function<void(long)> store)
    {
        m_options.push_back({name, placeholder, [min, max, store = std::move(store)](const char* text) {
                                 char* end = nullptr;
                                 // strtol in base 10 takes leading spaces and a sign. A value
                                 // outside long clamps to LONG_MIN or LONG_MAX, which the range
                                 // check then refuses whenever the range is narrower.
                                 const long value = std::strtol(text, &end, 10);
                                 if (*end != '\0' || value < min || value > max)
                                     return false;
                                 store(value);
                                 return true;
                             }});
        return *this;
    }

    // Linear search; with a name registered twice, the first one is used.
    const Option* find(const std::string& arg) const
    {
        for (const auto& option : m_options)
            if (option.name == arg)
                return &option;
        return nullptr;
    }

    // Lists options in their order of registration, e.g. "usage: otlpreceiver [--port N] [--status
    // CODE] [--never-answer]"; returns false so read() can return it directly.
    bool usage() const
    {
        std::string text = std::string("usage: ") + m_program;
        for (const auto& option : m_options)
            text += " [" + option.name + (option.placeholder ? std::string(" ") + option.placeholder : "") + "]";
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }

    // Kept as a pointer, not copied.
    const char* m_program;
    std::vector<Option> m_options;
};

// The one option most peers take, "[--port N]" (0 lets the system choose). Nothing when the
// arguments are wrong.
inline std::optional<std::uint16_t> readPortArgument(int argc, char** argv, const char* program)
{
    // Stays 0 (the system chooses) when --port is absent.
    std::uint16_t port = 0;
    if (!PeerArguments(program).number("--port", "N", port).read(argc, argv))
        return std::nullopt;
    return port;
}

} // namespace tandrel::peers
