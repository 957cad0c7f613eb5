// The session usage files as the agent runtime reads them back before each save: the running
// total's file, a record file that gets one more record, and the response and server-cost data
// added to the total. The input is those four texts, separated by 0x1E.
// A total that reads must write a file that reads again with the same counts; a record file that
// holds a JSON list must stay that list with the record appended.

#include "FuzzSupport.h"

#include "agents/usage/SessionUsageImpl.h"

#include <vector>

using namespace tandrel;
using namespace tandrel::agents;
using fuzz::require;

namespace {

Json jsonOrNull(std::string_view text)
{
    Json json;
    return fuzz::parseJson(text, json) ? json : Json(nullptr);
}

void checkTotal(std::string_view fileText, const Json& response, const Json& serverData)
{
    const std::string id = "rt-fuzz";
    auto read = SessionUsageImpl::readTotalUsage(fileText, id);
    const Json parsed = jsonOrNull(fileText);
    require(read.has_value() == parsed.is_object(), "a total is read exactly when its file holds a JSON object",
            fileText);
    SessionTotalUsage total = read ? std::move(*read) : SessionTotalUsage::initial(id);

    total.addUsage(response);
    total.addServerData(serverData);

    // What updateTotalUsage writes must be what the next update reads.
    const std::string written = json::dumpSafe(total.toJson(), 2);
    const auto again = SessionUsageImpl::readTotalUsage(written, id);
    require(again.has_value(), "a written total does not read back", written);
    require(again->sessionId == total.sessionId && again->totalCalls == total.totalCalls
                && again->totalServerCalls == total.totalServerCalls && again->usage == total.usage
                && again->serverUsage == total.serverUsage
                && again->memoryRawTimeline.size() == total.memoryRawTimeline.size()
                && again->memoryProjectionTimeline.size() == total.memoryProjectionTimeline.size(),
            "a written total reads back with other counts", written);
}

void checkRecordFile(std::string_view fileText, const Json& record)
{
    const auto appended = SessionUsageImpl::appendedRecordText(fileText, record);
    // nlohmann's parser ends the text at a NUL byte, so "[]\0junk" reads as a list; the appender
    // rightly sees a text that does not end in "]".
    const Json before = fileText.find('\0') == std::string_view::npos ? jsonOrNull(fileText) : Json(nullptr);
    if (!before.is_array())
        return; // not a list: moved aside or kept as the files' layout allows
    require(appended.has_value(), "a record file holding a JSON list is not appended to", fileText);
    const Json after = jsonOrNull(*appended);
    require(after.is_array() && after.size() == before.size() + 1,
            "appending to a JSON list does not give the list one longer", *appended);
    require(after.back() == jsonOrNull(json::dumpSafe(record)), "the appended record reads back as another value",
            *appended);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto texts = fuzz::fields(fuzz::textOf(data, size), 4);
    const Json response = jsonOrNull(texts[2]);
    const Json serverData = jsonOrNull(texts[3]);
    checkTotal(texts[0], response, serverData);
    checkRecordFile(texts[1], response);
    return 0;
}
