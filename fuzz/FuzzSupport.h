#pragma once

// What every fuzz target shares: which failures are expected, how a broken property is reported,
// and the Qt application that coroutine waits need.

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/paths/AppPaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::fuzz {

// Runs one parse. Our own error types and nlohmann's are how a parser refuses outside input; any
// other exception escapes and libFuzzer reports it as a crash. True when `parse` returned.
template <class F>
bool refusalsAllowed(F&& parse)
{
    try {
        parse();
        return true;
    } catch (const AppError&) {
    } catch (const Json::exception&) {
    }
    return false;
}

// A property that must hold for every input: printed and aborted on, so libFuzzer keeps the input.
inline void require(bool holds, std::string_view what, std::string_view detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at each 0x1E into `count` fields; missing ones are empty, the last takes the rest.
inline std::vector<std::string_view> fields(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const auto end = text.find('\x1e');
        if (end == std::string_view::npos)
            break;
        out.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    out.push_back(text);
    out.resize(count);
    return out;
}

// A JSON document from the input through the program's own bounded parse, or nothing when the
// input is no JSON or past the bounds.
inline bool parseJson(std::string_view text, Json& out)
{
    auto parsed = json::tryParse(text);
    if (!parsed)
        return false;
    out = std::move(*parsed);
    return true;
}

// One QCoreApplication for the life of the process (QCoro::waitFor runs an event loop), and
// application folders of its own so nothing touches the real user's. Gives the home folder.
inline std::string startQt()
{
    static int argc = 1;
    static char name[] = "tandrel-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    AppPaths::setOverrides({.home = home,
                            .documents = home + "/Documents",
                            .applicationSupport = home + "/Support",
                            .temporary = home + "/Temporary",
                            .logs = home + "/Logs"});
    return home;
}

} // namespace tandrel::fuzz
