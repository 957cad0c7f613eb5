// The crash files a dying process left for the next start: read into the event that is sent.
// Reading never throws (a file that does not read is removed, not reported); a file that reads
// has a well-formed event id and gives a fatal, unhandled event with an RFC 3339 time whose
// envelope reads back.

#include "FuzzSupport.h"

#include "core/crash/CrashEvent.h"
#include "core/crash/CrashFile.h"

#include <algorithm>

using namespace tandrel;
using fuzz::require;

namespace {

// "2024-03-05T14:07:09.123Z"
bool isRfc3339(std::string_view text)
{
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    const auto crash = parseCrashFile(text);
    if (!crash)
        return 0;
    require(text.rfind("TANDREL-CRASH 1\n", 0) == 0, "a file without the crash file's first line reads", text);
    require(crash->eventId.size() == 32 && std::all_of(crash->eventId.begin(), crash->eventId.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }),
            "a crash file reads with an event id that is no event id", text);
    require(!crash->exception.type.empty() && !crash->exception.handled, "a crash file reads without a fatal exception",
            text);

    const Json event = makeEvent(crash->eventId, crash->unixMillis, "fatal", crash->scope, crash->exception);
    const std::string timestamp = event.value("timestamp", std::string());
    require(isRfc3339(timestamp), "a crash file reads with a time that is no RFC 3339 time", timestamp + "\n" + std::string(text));
    SentryDsn dsn;
    dsn.text = "http://0123456789abcdef@127.0.0.1:9/42";
    const std::string envelope = makeEnvelope(dsn, event, crash->unixMillis);
    // Header line, item header line, payload line: the payload is the last full line.
    const auto payloadEnd = envelope.size() - 1;
    const auto payloadStart = envelope.rfind('\n', payloadEnd - 1) + 1;
    const auto payload = json::tryParse(std::string_view(envelope).substr(payloadStart, payloadEnd - payloadStart));
    require(payload.has_value() && payload->is_object(), "the event's envelope does not read back", envelope);
    require(payload->value("event_id", std::string()) == crash->eventId, "the event's envelope names another event",
            envelope);
    return 0;
}
