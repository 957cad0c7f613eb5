/*
 * Runs table-driven checks of the converters between text and the DAW value enums, then of each
 * enum's declaration order, text forms and JSON forms. Every converter is wrapped into one
 * signature that returns an Outcome. plain wraps converters that signal bad input by throwing
 * ArgumentError. reporting wraps those that return a TextConversion carrying a fallback line. Each
 * case names its converter by its key in the map, so one loop runs the whole table.
 */
#include "daw/values/BitDepth.h"
#include "daw/values/ClipType.h"
#include "daw/values/DAWType.h"
#include "daw/values/EditMode.h"
#include "daw/values/EditModeOption.h"
#include "daw/values/EditTool.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/ExportAudioSourceType.h"
#include "daw/values/FileLocationTypeFilter.h"
#include "daw/values/Insert.h"
#include "daw/values/PlaybackMode.h"
#include "daw/values/PluginCategory.h"
#include "daw/values/QuantizeGrid.h"
#include "daw/values/QuantizeGridOption.h"
#include "daw/values/RecordMode.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/Timebase.h"
#include "daw/values/TimelineLocationType.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"
#include "daw/values/TransportState.h"
#include "daw/values/ZoomDimension.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// What a converter did with a text: the value's name, the error line it logs, or the error it raised.
struct Outcome {
    std::string value;
    std::string logLine;
    std::string error;

    // Defaulted equality compares all three fields, so an unexpected log line or error fails a
    // case as surely as a wrong value.
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{value: " << o.value << ", log: " << o.logLine << ", error: " << o.error << "}";
}

// Builders for the three expected results: a value with nothing logged, a value with a fallback
// line, and an error message alone.
Outcome value(std::string name) { return {std::move(name), {}, {}}; }
Outcome logged(std::string name, std::string line) { return {std::move(name), std::move(line), {}}; }
Outcome raised(std::string error) { return {{}, {}, std::move(error)}; }

template <class E>
std::function<Outcome(std::string_view)> plain(E (*convert)(std::string_view))
{
    return [convert](std::string_view text) {
        try {
            // Only ArgumentError is turned into an Outcome; any other exception escapes and fails
            // the test.
            return value(std::string(enumName(convert(text))));
        } catch (const ArgumentError& e) {
            return raised(e.what());
        }
    };
}

template <class E>
std::function<Outcome(std::string_view)> reporting(TextConversion<E> (*convert)(std::string_view))
{
    return [convert](std::string_view text) {
        const auto conversion = convert(text);
        // The error field stays empty: these converters report bad text through fallbackLine,
        // which the table expects to be empty when the text was accepted.
        return Outcome{std::string(enumName(conversion.value)), conversion.fallbackLine, {}};
    };
}

struct Case {
    // Key into the converter map below, such as "Timebase.PTSL".
    std::string converter;
    std::string text;
    Outcome expected;
};

TEST(EnumConverters, TextToValueLogLineOrError)
{
    const std::map<std::string, std::function<Outcome(std::string_view)>> converters = {
        {"TrackType", plain(&trackTypeFromString)},
        {"TrackFormat", plain(&trackFormatFromString)},
        {"Timebase", plain(&timebaseFromString)},
        {"Timebase.PTSL", plain(&timebaseFromPTSLTimeType)},
        {"SampleRate", plain(&sampleRateFromString)},
        {"BitDepth", reporting(&readBitDepth)},
        {"SessionAudioFormat", reporting(&readSessionAudioFormat)},
        {"ExportAudioFormat", reporting(&readExportAudioFormat)},
        {"EditMode", plain(&editModeFromString)},
        {"EditTool", plain(&editToolFromString)},
        {"FileLocationTypeFilter", plain(&fileLocationTypeFilterFromString)},
        {"Insert", plain(&insertFromString)},
        {"PluginCategory", plain(&pluginCategoryFromString)},
        {"QuantizeGrid", reporting(&readQuantizeGrid)},
        {"QuantizeGridOption", reporting(&readQuantizeGridOption)},
        {"TimelineLocationType", plain(&timelineLocationTypeFromString)},
    };
    // Case matters only in places: "GROUP" and "MONO" match, but "stereo " with its trailing space
    // and "tltype_samples" do not. Unknown text ends one of three ways, depending on the
    // converter. Some give a silent fallback value (unknown, slip, selector, allFiles). Bit depth,
    // the audio formats and quantize give a fallback with a log line. Sample rate, insert, plugin
    // category and timeline location type raise an error. An overlong number must be rejected with
    // its text quoted back unchanged.
    const std::vector<Case> cases = {
        {"TrackType", "Audio", value("audio")},
        {"TrackType", "MIDI Instrument", value("midi")},
        {"TrackType", "Instrument Track", value("instrument")},
        {"TrackType", "Aux Input", value("aux")},
        {"TrackType", "Routing Folder", value("folder")},
        {"TrackType", "VCAMaster", value("master")},
        {"TrackType", "GROUP", value("group")},
        {"TrackType", "", value("unknown")},
        {"TrackType", "Video", value("unknown")},
        {"TrackFormat", "MONO", value("mono")},
        {"TrackFormat", "Stereo", value("stereo")},
        {"TrackFormat", "stereo ", value("unknown")},
        {"TrackFormat", "5.1", value("unknown")},
        {"Timebase", "barsbeats", value("barsBeats")},
        {"Timebase", "SAMPLES", value("samples")},
        {"Timebase", "TimeCode", value("timeCode")},
        {"Timebase", "Bars/Beats", value("unknown")},
        {"Timebase", "", value("unknown")},
        {"Timebase.PTSL", "TLType_Samples", value("samples")},
        {"Timebase.PTSL", "BTType_Samples", value("samples")},
        {"Timebase.PTSL", "BTType_Ticks", value("ticks")},
        {"Timebase.PTSL", "TLType_Ticks", value("ticks")},
        {"Timebase.PTSL", "TLType_BarsBeats", value("barsBeats")},
        {"Timebase.PTSL", "TLType_MinSecs", value("minutesSeconds")},
        {"Timebase.PTSL", "TLType_TimeCode", value("timeCode")},
        {"Timebase.PTSL", "TLType_FeetFrames", value("feetFrames")},
        {"Timebase.PTSL", "TLType_Frames", value("frames")},
        {"Timebase.PTSL", "TLType_Seconds", value("seconds")},
        {"Timebase.PTSL", "tltype_samples", value("unknown")},
        {"Timebase.PTSL", "samples", value("unknown")},
        {"SampleRate", "rate48000", value("rate48000")},
        {"SampleRate", "48000 Hz", value("rate48000")},
        {"SampleRate", "192000", value("rate192000")},
        {"SampleRate", "44.1 kHz", raised("Unsupported sample rate: 44.1 kHz")},
        {"SampleRate", "abc", raised("Unsupported sample rate: abc")},
        {"SampleRate", "", raised("Unsupported sample rate: ")},
        {"SampleRate", "99999999999999999999999", raised("Unsupported sample rate: 99999999999999999999999")},
        {"BitDepth", "16", value("bit16")},
        {"BitDepth", "24-bit", value("bit24")},
        {"BitDepth", "16 or 24", value("bit16")},
        {"BitDepth", "32", value("bit32Float")},
        {"BitDepth", "float", logged("bit32Float", "Invalid bit depth: float, defaulting to 32-bit float")},
        {"SessionAudioFormat", "WAV", value("wav")},
        {"SessionAudioFormat", "aiff", value("aiff")},
        {"SessionAudioFormat", "BWF", logged("wav", "Invalid session audio format: BWF, defaulting to WAV")},
        {"ExportAudioFormat", "MP3", value("mp3")},
        {"ExportAudioFormat", "audio/m4a", value("m4a")},
        {"ExportAudioFormat", "mp3 or wav", value("wav")},
        {"ExportAudioFormat", "flac", logged("wav", "Invalid export audio format: flac, defaulting to WAV")},
        {"EditMode", "GRID", value("grid")},
        {"EditMode", "shuffle", value("shuffle")},
        {"EditMode", "bogus", value("slip")},
        {"EditTool", "Smart", value("smart")},
        {"EditTool", "hand", value("selector")},
        {"FileLocationTypeFilter", "onlinefiles", value("onlineFiles")},
        {"FileLocationTypeFilter", "x", value("allFiles")},
        {"Insert", "c", value("C")},
        {"Insert", "J", value("J")},
        {"Insert", "k", raised("Invalid insert name: k")},
        {"Insert", "", raised("Invalid insert name: ")},
        {"PluginCategory", "De-Esser", raised("Invalid plugin category: De-Esser")},
        {"PluginCategory", "DEESSER", value("deesser")},
        {"PluginCategory", "Expander/Gate", value("expanderGate")},
        {"PluginCategory", "channel STRIP", value("channelStrip")},
        {"PluginCategory", "EQ", value("eq")},
        {"PluginCategory", "chorus", raised("Invalid plugin category: chorus")},
        {"QuantizeGrid", "thirtySecond", value("thirtySecond")},
        {"QuantizeGrid", "thirtysecond", logged("quarter", "Invalid quantize grid: thirtysecond, defaulting to quarter")},
        {"QuantizeGridOption", "triplet", value("triplet")},
        {"QuantizeGridOption", "Dotted",
         logged("normal", "Invalid quantize grid option: Dotted, defaulting to normal")},
        {"TimelineLocationType", "BARSBEATS", value("barsBeats")},
        {"TimelineLocationType", "bars", raised("Unknown timeline location type: bars")},
    };
    for (const auto& c : cases) {
        // Labels every failure with the converter and text, such as TrackType of "Video", since
        // all cases share one test.
        SCOPED_TRACE(c.converter + " of \"" + c.text + "\"");
        // Stops on a converter name missing from the map, where at() would otherwise throw.
        ASSERT_TRUE(converters.count(c.converter));
        EXPECT_EQ(converters.at(c.converter)(c.text), c.expected);
    }
}

// The name-only forms return the value their reporting forms would, without the log line: "float"
// still gives bit32Float and "x" still gives quarter. Lower-case "dotted" is accepted here,
// whereas "Dotted" above falls back to normal.
TEST(EnumConverters, LoggingFormsReturnTheSameValue)
{
    EXPECT_EQ(bitDepthFromString("float"), BitDepth::bit32Float);
    EXPECT_EQ(sessionAudioFormatFromString("BWF"), SessionAudioFormat::wav);
    EXPECT_EQ(exportAudioFormatFromString("m4a"), ExportAudioFormat::m4a);
    EXPECT_EQ(quantizeGridFromString("x"), QuantizeGrid::quarter);
    EXPECT_EQ(quantizeGridOptionFromString("dotted"), QuantizeGridOption::dotted);
}

TEST(EnumConverters, SampleRateHertzAndDisplay)
{
    EXPECT_EQ(sampleRateFromHz(44100), SampleRate::rate44100);
    try {
        // 44 Hz is not a supported rate, so this must throw, and FAIL marks the test if it
        // returns; the message ends in " Hz", unlike the text converter's message.
        sampleRateFromHz(44);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Unsupported sample rate: 44 Hz");
    }
    const std::vector<std::pair<SampleRate, std::string>> names = {
        {SampleRate::rate44100, "44.1 kHz"}, {SampleRate::rate48000, "48 kHz"},   {SampleRate::rate88200, "88.2 kHz"},
        {SampleRate::rate96000, "96 kHz"},   {SampleRate::rate176400, "176.4 kHz"}, {SampleRate::rate192000, "192 kHz"},
    };
    // Each rate must have its display name and round-trip both through hertz and through toString.
    for (const auto& [rate, name] : names) {
        EXPECT_EQ(displayName(rate), name);
        EXPECT_EQ(sampleRateFromHz(hertz(rate)), rate);
        EXPECT_EQ(sampleRateFromString(toString(rate)), rate);
    }
}

// Declaration order and text forms: one line per enum, the texts joined in declaration order.
template <class E>
std::string texts()
{
    std::string out;
    for (const auto value : enumValues<E>())
        out += (out.empty() ? "" : ",") + toString(value);
    return out;
}

TEST(EnumTexts, DeclarationOrderAndTextForms)
{
    // Each string pins both the order enumValues lists and each text form as it stands, so
    // reordering or renaming an enumerator changes it; some enums use display texts such as
    // "Routing Folder", others qualified names such as "EditMode.slip".
    EXPECT_EQ(texts<TrackType>(), "Unknown,Audio,MIDI,Aux,Group,Master,Instrument,Folder,Routing Folder");
    EXPECT_EQ(texts<TrackFormat>(), "Unknown,Mono,Stereo");
    EXPECT_EQ(texts<Timebase>(),
              "Unknown,Samples,Ticks,None,Bars/Beats,Minutes/Seconds,Time Code,Feet/Frames,Frames,Seconds");
    EXPECT_EQ(texts<SampleRate>(), "44100,48000,88200,96000,176400,192000");
    EXPECT_EQ(texts<BitDepth>(), "16,24,32");
    EXPECT_EQ(texts<SessionAudioFormat>(), "WAV,AIFF");
    EXPECT_EQ(texts<ExportAudioFormat>(), "WAV,AIFF,MP3,M4A");
    EXPECT_EQ(texts<ExportAudioSourceType>(),
              "ExportAudioSourceType.physicalOut,ExportAudioSourceType.bus,ExportAudioSourceType.output");
    EXPECT_EQ(texts<ClipType>(), "Unknown,Audio,MIDI");
    EXPECT_EQ(texts<PlaybackMode>(), "normal,loop,dynamicTransport,unknown");
    EXPECT_EQ(texts<RecordMode>(), "normal,loop,quickPunch,destructive,trackPunch,destructivePunch,unknown");
    // Larger enums are checked by count and a sample text rather than in full.
    EXPECT_EQ(enumValues<TransportState>().size(), 16u);
    EXPECT_EQ(toString(TransportState::playing), "TransportState.playing");
    EXPECT_EQ(toString(TransportState::isPreviewing), "TransportState.isPreviewing");
    EXPECT_EQ(texts<EditMode>(), "EditMode.slip,EditMode.spot,EditMode.grid,EditMode.shuffle");
    EXPECT_EQ(enumValues<EditTool>().size(), 7u);
    EXPECT_EQ(toString(EditTool::smart), "EditTool.smart");
    EXPECT_EQ(toString(EditModeOption::linkTrackAndEditSelection), "EditModeOption.linkTrackAndEditSelection");
    EXPECT_EQ(texts<PluginCategory>(), "Reverb,Delay,EQ,Compressor,De-Esser,Expander/Gate,Pitch,Channel Strip,"
                                       "Instrument,Distortion,Click,Sampler");
    EXPECT_EQ(texts<Insert>(), "Insert.A,Insert.B,Insert.C,Insert.D,Insert.E,Insert.F,Insert.G,Insert.H,Insert.I,Insert.J");
    EXPECT_EQ(texts<QuantizeGrid>(), "QuantizeGrid.whole,QuantizeGrid.half,QuantizeGrid.quarter,QuantizeGrid.eighth,"
                                     "QuantizeGrid.sixteenth,QuantizeGrid.thirtySecond,QuantizeGrid.sixtyFourth");
    EXPECT_EQ(texts<QuantizeGridOption>(), "QuantizeGridOption.normal,QuantizeGridOption.dotted,QuantizeGridOption.triplet");
    EXPECT_EQ(enumValues<FileLocationTypeFilter>().size(), 10u);
    EXPECT_EQ(toString(FileLocationTypeFilter::selectedClipsClipsList), "FileLocationTypeFilter.selectedClipsClipsList");
    EXPECT_EQ(texts<ZoomDimension>(), "ZoomDimension.vertical,ZoomDimension.horizontal");
    EXPECT_EQ(texts<DAWType>(), "protools");
}

TEST(EnumTexts, JsonFormsOfTheValues)
{
    // toJson gives the same text as toString for these values, such as "Routing Folder" and "32",
    // unlike json::write below.
    EXPECT_EQ(toJson(TrackType::routingFolder), "Routing Folder");
    EXPECT_EQ(toJson(TrackFormat::mono), "Mono");
    EXPECT_EQ(toJson(Timebase::barsBeats), "Bars/Beats");
    EXPECT_EQ(toJson(BitDepth::bit32Float), "32");
    EXPECT_EQ(toJson(SessionAudioFormat::aiff), "AIFF");
    EXPECT_EQ(toJson(ExportAudioFormat::m4a), "M4A");
    EXPECT_EQ(toJson(PlaybackMode::dynamicTransport), "dynamicTransport");
    EXPECT_EQ(toJson(RecordMode::quickPunch), "quickPunch");
    // Inside records enums travel by name.
    EXPECT_EQ(json::write(TrackType::routingFolder), "routingFolder");
}

} // namespace
} // namespace tandrel
