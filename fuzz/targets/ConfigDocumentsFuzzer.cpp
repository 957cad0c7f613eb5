// The configuration documents: the first byte picks the local file's text (0) or the remote
// document (1), whose entry is the one of this version or the default one. A configuration that
// reads writes itself back as the same configuration.

#include "FuzzSupport.h"

#include "core/config/AppConfig.h"
#include "core/config/RemoteAppConfigRepository.h"

#include <cstdio>

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

namespace {

void checkRoundTrip(const AppConfig& config)
{
    std::optional<AppConfig> again;
    require(refusalsAllowed([&] { again = AppConfig::fromJson(config.toJson()); }),
            "a configuration's own JSON is refused", json::dumpSafe(config.toJson()));
    require(*again == config, "a configuration changes on a round trip", json::dumpSafe(config.toJson()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The remote reader prints a notice for every document without this version's entry.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto text = fuzz::textOf(data + 1, size - 1);
    std::optional<AppConfig> config;
    if (data[0] % 2 == 0) {
        refusalsAllowed([&] {
            const Json document = json::parse(text);
            if (document.is_object())
                config = AppConfig::fromJson(document);
        });
    } else {
        refusalsAllowed([&] { config = RemoteAppConfigRepository::entryFor(std::string(text), "1.0.0"); });
    }
    if (config)
        checkRoundTrip(*config);
    return 0;
}
