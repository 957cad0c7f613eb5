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

// A JSON document from the input, or nothing when the input is no JSON.
inline bool parseJson(std::string_view text, Json& out)
{
    out = Json::parse(text.begin(), text.end(), nullptr, false);
    return !out.is_discarded();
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
