// The DAW record readers: every record read from JSON (PTSL answers and operation arguments),
// and the enum readers of the texts inside them. Records whose writer and reader share one form
// must read their own JSON back as the same value. The JSON reader itself is checked against the
// stock parser.

#include "FuzzSupport.h"

#include "daw/values/BitDepth.h"
#include "daw/values/Clip.h"
#include "daw/values/ClipQuantizeOptions.h"
#include "daw/values/EditMode.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/EditTool.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/ExportAudioSource.h"
#include "daw/values/ExportMixParameters.h"
#include "daw/values/FileLocation.h"
#include "daw/values/FileLocationTypeFilter.h"
#include "daw/values/Insert.h"
#include "daw/values/Marker.h"
#include "daw/values/PluginCategory.h"
#include "daw/values/QuantizeGrid.h"
#include "daw/values/QuantizeGridOption.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/TimePoint.h"
#include "daw/values/Timebase.h"
#include "daw/values/TimelineLocationType.h"
#include "daw/values/TimelineSelection.h"
#include "daw/values/TimestampPoint.h"
#include "daw/values/Track.h"
#include "daw/values/TrackBounceParams.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

namespace {

enum class RoundTrip { checked, notPromised };

// Reads one record; what is read is written again, and read back when the record promises that.
template <class T>
void readRecord(const Json& json, const char* name, RoundTrip roundTrip)
{
    std::optional<T> value;
    refusalsAllowed([&] { value = T::fromJson(json); });
    if (!value)
        return;
    const Json written = value->toJson();
    (void)json::dumpSafe(written);
    if (roundTrip == RoundTrip::notPromised)
        return;
    std::optional<T> again;
    require(refusalsAllowed([&] { again = T::fromJson(written); }), "a record refuses its own JSON",
            std::string(name) + ": " + json::dumpSafe(json) + " -> " + json::dumpSafe(written));
    require(*again == *value, "JSON round trip changes the record",
            std::string(name) + ": " + json::dumpSafe(json) + " -> " + json::dumpSafe(written));
}

template <class T>
void readWithText(const Json& json, const char* name, RoundTrip roundTrip)
{
    readRecord<T>(json, name, roundTrip);
    refusalsAllowed([&] { (void)T::fromJson(json).toString(); });
}

void readAllRecords(const Json& json)
{
    readRecord<Track>(json, "Track", RoundTrip::checked);
    readWithText<Clip>(json, "Clip", RoundTrip::notPromised);
    readRecord<Marker>(json, "Marker", RoundTrip::notPromised);
    readRecord<TimelineSelection>(json, "TimelineSelection", RoundTrip::checked);
    readWithText<TimePoint>(json, "TimePoint", RoundTrip::notPromised);
    readRecord<TimestampPoint>(json, "TimestampPoint", RoundTrip::notPromised);
    readWithText<FileLocation>(json, "FileLocation", RoundTrip::checked);
    readRecord<EditModeOptions>(json, "EditModeOptions", RoundTrip::checked);
    readRecord<ClipQuantizeOptions>(json, "ClipQuantizeOptions", RoundTrip::checked);
    readRecord<ExportAudioSource>(json, "ExportAudioSource", RoundTrip::checked);
    readRecord<ExportMixParameters>(json, "ExportMixParameters", RoundTrip::checked);
    readRecord<TrackBounceParams>(json, "TrackBounceParams", RoundTrip::checked);
}

// The enum readers of texts that arrive from outside (PTSL names, operation arguments).
void readEnumTexts(std::string_view text)
{
    refusalsAllowed([&] { (void)toString(bitDepthFromString(text)); });
    refusalsAllowed([&] { (void)readBitDepth(text); });
    refusalsAllowed([&] { (void)toString(editModeFromString(text)); });
    refusalsAllowed([&] { (void)toString(editToolFromString(text)); });
    refusalsAllowed([&] { (void)readExportAudioFormat(text); });
    refusalsAllowed([&] { (void)toString(exportAudioFormatFromString(text)); });
    refusalsAllowed([&] { (void)toString(fileLocationTypeFilterFromString(text)); });
    refusalsAllowed([&] { (void)toString(insertFromString(text)); });
    refusalsAllowed([&] { (void)toString(pluginCategoryFromString(text)); });
    refusalsAllowed([&] { (void)readQuantizeGrid(text); });
    refusalsAllowed([&] { (void)toString(quantizeGridFromString(text)); });
    refusalsAllowed([&] { (void)readQuantizeGridOption(text); });
    refusalsAllowed([&] { (void)toString(quantizeGridOptionFromString(text)); });
    refusalsAllowed([&] { (void)toString(sampleRateFromString(text)); });
    refusalsAllowed([&] { (void)readSessionAudioFormat(text); });
    refusalsAllowed([&] { (void)toString(sessionAudioFormatFromString(text)); });
    refusalsAllowed([&] { (void)toString(timebaseFromString(text)); });
    refusalsAllowed([&] { (void)toString(timebaseFromPTSLTimeType(text)); });
    refusalsAllowed([&] { (void)toString(timelineLocationTypeFromString(text)); });
    refusalsAllowed([&] { (void)toString(trackFormatFromString(text)); });
    refusalsAllowed([&] { (void)toString(trackTypeFromString(text)); });
}

// The program's own reader reads what the stock parser reads: the same members in the same order,
// a repeated key at its first place with its last value, and the same texts refused. The stock
// parser is quadratic in an object's members, so only small inputs are compared.
void compareWithStockParser(std::string_view text, bool read, const Json& ours)
{
    if (text.size() > 16 * 1024 || !refusalsAllowed([&] { json::checkBounds(text, {}, "The input"); }))
        return;
    const Json stock = Json::parse(text.begin(), text.end(), nullptr, false);
    require(read == !stock.is_discarded(), read ? "a text the stock parser refuses is read" : "a JSON text is refused",
            text);
    if (read)
        require(json::dumpSafe(ours) == json::dumpSafe(stock), "the document differs from the stock parser's", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    if (size <= 64)
        readEnumTexts(text);

    Json json;
    const bool read = fuzz::parseJson(text, json);
    compareWithStockParser(text, read, json);
    if (!read)
        return 0;
    readAllRecords(json);
    // PTSL answers carry records in lists; every item is read on its own.
    if (json.is_array() || json.is_object()) {
        for (const auto& item : json) {
            readAllRecords(item);
            if (item.is_string())
                readEnumTexts(item.get_ref<const std::string&>());
        }
    } else if (json.is_string()) {
        readEnumTexts(json.get_ref<const std::string&>());
    }
    return 0;
}
