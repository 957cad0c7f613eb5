// Timeline location texts: every parse path, and the round trips a parsed location must survive
// (text, JSON map, millisecond total).

#include "FuzzSupport.h"

#include "daw/values/TimelineLocation.h"

#include <cstring>

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

namespace {

std::string describe(const TimelineLocation& location)
{
    return json::dumpSafe(location.toJson());
}

// A location read from text must read back from its own text and from its JSON map.
void checkRoundTrips(const TimelineLocation& location)
{
    const auto text = location.toString();
    TimelineLocation again;
    require(refusalsAllowed([&] { again = TimelineLocation::parse(text, location.type()); }),
            "a location's own text is refused", text);
    require(again == location, "text round trip changes the location", describe(location) + " -> " + text);
    require(TimelineLocation::parseAutoType(text) == location, "the text's kind is not picked back", text);

    TimelineLocation fromMap;
    require(refusalsAllowed([&] { fromMap = TimelineLocation::fromJson(location.toJson()); }),
            "a location's own JSON map is refused", describe(location));
    require(fromMap == location, "map round trip changes the location", describe(location));

    if (location.type() == TimelineLocationType::minutesSeconds) {
        // A total that fits splits back into a location with the same total.
        refusalsAllowed([&] {
            const auto total = location.totalMilliseconds();
            require(TimelineLocation::fromMilliseconds(total).totalMilliseconds() == total,
                    "millisecond total does not survive fromMilliseconds", describe(location));
        });
    }
}

// Arithmetic and comparison between two locations of the input: refusals only, no crash.
void combine(const TimelineLocation& a, const TimelineLocation& b)
{
    refusalsAllowed([&] { (void)(a + b).toString(); });
    refusalsAllowed([&] { (void)(a - b).toString(); });
    refusalsAllowed([&] {
        const bool le = a <= b;
        const bool ge = a >= b;
        require(le || ge, "two locations of one kind are unordered", describe(a) + " " + describe(b));
        (void)TimelineLocation::min(a, b);
        (void)TimelineLocation::max(a, b);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the kind asked for (including those without a location), the rest is
    // the text; a text holding a newline gives two locations to combine.
    constexpr int kinds = 8;
    const auto kind = static_cast<TimelineLocationType>(data[0] % kinds);
    const auto text = fuzz::textOf(data + 1, size - 1);

    std::optional<TimelineLocation> first;
    refusalsAllowed([&] { first = TimelineLocation::parse(text, kind); });
    refusalsAllowed([&] { (void)TimelineLocation::origin(kind).toString(); });
    refusalsAllowed([&] { (void)timelineLocationTypeFromString(text); });
    if (first)
        checkRoundTrips(*first);

    std::optional<TimelineLocation> automatic;
    refusalsAllowed([&] { automatic = TimelineLocation::parseAutoType(text); });
    if (automatic)
        checkRoundTrips(*automatic);

    if (const auto newline = text.find('\n'); newline != std::string_view::npos) {
        std::optional<TimelineLocation> a, b;
        refusalsAllowed([&] { a = TimelineLocation::parseAutoType(text.substr(0, newline)); });
        refusalsAllowed([&] { b = TimelineLocation::parseAutoType(text.substr(newline + 1)); });
        if (a && b)
            combine(*a, *b);
    }

    // The JSON map reader, for inputs that are JSON; what it reads must survive its own map.
    Json json;
    if (fuzz::parseJson(text, json)) {
        std::optional<TimelineLocation> fromMap;
        refusalsAllowed([&] { fromMap = JsonCodec<TimelineLocation>::read(json, "location"); });
        if (fromMap) {
            require(TimelineLocation::fromJson(fromMap->toJson()) == *fromMap, "map round trip changes the location",
                    json::dumpSafe(json));
            // Its text need not be readable (fields are stored as given), but when it is, it must
            // give the same location back.
            const auto mapText = fromMap->toString();
            std::optional<TimelineLocation> reread;
            refusalsAllowed([&] { reread = TimelineLocation::parse(mapText, fromMap->type()); });
            require(!reread || *reread == *fromMap, "a map location's text reads as another location",
                    json::dumpSafe(json) + " -> " + mapText);
            refusalsAllowed([&] { (void)fromMap->totalMilliseconds(); });
        }
    }

    // A raw 64-bit total splits and adds up again.
    if (size >= 9) {
        std::int64_t total = 0;
        std::memcpy(&total, data + 1, sizeof total);
        const auto split = TimelineLocation::fromMilliseconds(total);
        std::int64_t back = 0;
        require(refusalsAllowed([&] { back = split.totalMilliseconds(); }), "a split total overflows",
                std::to_string(total));
        require(back == total, "fromMilliseconds does not keep the total", std::to_string(total));
    }
    return 0;
}
