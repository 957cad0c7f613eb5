#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tandrel::peers {

// Reads the test peers' one option, "[--port N]" (0 lets the system choose). Nothing, after
// saying why on stderr, when the arguments are wrong.
inline std::optional<std::uint16_t> readPortArgument(int argc, char** argv, const char* program)
{
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "%s: bad port %s\n", program, argv[i]);
                return std::nullopt;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--port N]\n", program);
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(port);
}

} // namespace tandrel::peers
