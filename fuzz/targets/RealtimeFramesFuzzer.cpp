// Frames from the realtime service: decoded by "type" into the closed set of server events.
// An event that decodes must read back as the same event from its own JSON.

#include "FuzzSupport.h"

#include "realtime/events/ServerEvents.h"

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    std::optional<OpenAiMessageServer> event;
    refusalsAllowed([&] { event = decodeServerFrame(text); });
    if (!event)
        return 0;
    (void)event->toString();
    (void)event->eventId();
    const std::string written = json::dumpSafe(event->toJson());
    std::optional<OpenAiMessageServer> again;
    require(refusalsAllowed([&] { again = decodeServerFrame(written); }), "an event's own JSON is refused", written);
    require(*again == *event, "event round trip changes the value", written);
    return 0;
}
