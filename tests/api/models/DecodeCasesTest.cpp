/*
 * Checks how the generated API models read JSON, using one table whose rows name a model, an input
 * text and what to expect. decoders maps the row's type name to decodeAs<T>. decodeAs tries to
 * read the object form and, on success, records the value's object form, list form and text form,
 * or on failure the error message. The parameterised test first settles failure rows by matching a
 * part of the message. Success rows then must match the object form exactly and contain any given
 * parts of the list and text forms.
 */
#include "api/models/RegistryModels.h"
#include "api/models/ServerCommandModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace tandrel::api {
namespace {

// What reading one JSON text as a declared type gives: its written forms and text, or the error.
struct Outcome {
    // Decides which fields hold data: on failure only error is filled.
    bool ok = false;
    // The object form written back. Unknown keys are dropped, and some types fill defaults:
    // YOXResponse gains context {"operations":[]}, MessageIn gains modality text, and a saved
    // session gains WAV, 32 and 44100. Some types write absent optionals as null (YOXTrackVolume's
    // absolute); others omit them (a null numberBus).
    std::string object;
    // The list form flattens each object into an alternating key, value array, nesting the same
    // way, so {"level":0.5} becomes ["level",0.5].
    std::string list;
    // The text form reads "Type {" with one "name=value," per line, indented two spaces per level.
    // Enums show their member names (set_, default_, n24, aUXInput); reals keep their form (3 vs
    // 3.0), and NaN and INF appear by name.
    std::string text;
    // Messages chain through "Deserializing to 'T' failed due to:". An anyOf with no matching
    // alternative reports "failed to deserialize to any of the provided types" followed by its
    // AnyOf<...> list.
    std::string error;
};

template <class T>
Outcome decodeAs(const Json& json)
{
    // Yields either the value or an error carrying a message, so every failure reaches the row as
    // text instead of an exception.
    auto read = tryReadObjectForm<T>(json);
    if (!read)
        return {false, {}, {}, {}, read.error().message};
    // A reference into read, valid while read lives, which covers the three writers below.
    const T& value = read.value();
    return {true, writeObjectForm(value).dump(), writeListForm(value).dump(), textForm(value), {}};
}

// Keys are the names rows use, not always the C++ type: "Operation" reads
// YOXAPIContextOperationsInner. A row naming a missing key makes at() throw std::out_of_range,
// which fails that row.
const std::map<std::string, std::function<Outcome(const Json&)>>& decoders()
{
    // Built once, on first call. anyOf values show as {index: Type}, where index is the
    // alternative's place in the AnyOf list: YOXBusAction is 2 in AnyOf<YOXSessionAction,
    // YOXTrackAction, YOXBusAction, YOXApplicationAction, YOXClickTrackAction>. Every matching
    // alternative is kept, so {"level":0.5,"position":3} shows both 0 and 1, and the object form
    // writes both keys. The list form writes only the first match.
    static const std::map<std::string, std::function<Outcome(const Json&)>> table = {
        {"YOXResponse", decodeAs<YOXResponse>},
        {"Operation", decodeAs<YOXAPIContextOperationsInner>},
        {"YOXBusAction", decodeAs<YOXBusAction>},
        {"YOXClickTrackAction", decodeAs<YOXClickTrackAction>},
        {"YOXApplicationAction", decodeAs<YOXApplicationAction>},
        {"YOXSessionAction", decodeAs<YOXSessionAction>},
        {"Updatetype2", decodeAs<Updatetype2>},
        {"YOXTrackAction", decodeAs<YOXTrackAction>},
        {"YOXTrackPreset", decodeAs<YOXTrackPreset>},
        {"YOXTrackSoundSubtype", decodeAs<YOXTrackSoundSubtype>},
        {"Updatetype3", decodeAs<Updatetype3>},
        {"YOXTrackVolume", decodeAs<YOXTrackVolume>},
        {"YOXTrackMute", decodeAs<YOXTrackMute>},
        {"YOXTrackName", decodeAs<YOXTrackName>},
        {"YOXTrackSolo", decodeAs<YOXTrackSolo>},
        {"YOXTrackPan", decodeAs<YOXTrackPan>},
        {"YOXTimelineSelection", decodeAs<YOXTimelineSelection>},
        {"YOXRange", decodeAs<YOXRange>},
        {"SessionPassEntryResponse", decodeAs<SessionPassEntryResponse>},
        {"MessageIn", decodeAs<MessageIn>},
        {"MessagesPage", decodeAs<MessagesPage>},
        {"HTTPValidationError", decodeAs<HTTPValidationError>},
        {"ValidationError", decodeAs<ValidationError>},
        {"UserResponse", decodeAs<UserResponse>},
        {"UserUpdate", decodeAs<UserUpdate>},
        {"Message", decodeAs<Message>},
    };
    return table;
}

// One decode case. `object`: the object form written back ("=" for the input unchanged);
// `list` and `text`: substrings of those forms; `error`: a substring of the failure.
struct Case {
    // A key of decoders.
    const char* type;
    // Must be valid JSON even on failure rows, since it is parsed before the decoder runs.
    const char* json;
    // Matched exactly; rows use it to show a default filled in or a key dropped, as
    // {"thoughts":"x","id":5} writes back without id.
    const char* object = nullptr;
    // A substring, so a row can pin one nested piece such as "updateType",["level",0.5]] without
    // spelling out the whole array.
    const char* list = nullptr;
    // A substring; "cost=3," versus "cost=3.0," shows the text keeps the integer or real form read
    // from JSON.
    const char* text = nullptr;
    // When set, the row must fail and nothing else is checked; the other fields are left null on
    // such rows.
    const char* error = nullptr;
};

// Prints the type and raw JSON, which is what identifies a failing row.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.type << " " << c.json;
}

class DecodeCase : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeCase, ReadsAsTheRowSays)
{
    const Case& c = GetParam();
    const auto json = Json::parse(c.json);
    // Unknown type names throw here and fail the row.
    const Outcome out = decoders().at(c.type)(json);
    if (c.error) {
        // On an unexpected success, shows what was written so the row can be corrected.
        ASSERT_FALSE(out.ok) << "read: " << out.object;
        EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
        return;
    }
    ASSERT_TRUE(out.ok) << out.error;
    if (c.object) {
        // "=" compares with the input re-dumped, so the writer must emit exactly the input's keys
        // in the input's order with no added nulls; the first Operation row expects reordered keys
        // and so spells them out.
        EXPECT_EQ(out.object, std::string(c.object) == "=" ? json.dump() : std::string(c.object));
    }
    if (c.list) {
        // A substring check, like the text one below.
        EXPECT_NE(out.list.find(c.list), std::string::npos) << out.list;
    }
    if (c.text) {
        EXPECT_NE(out.text.find(c.text), std::string::npos) << out.text;
    }
}

// An enum value is accepted by its wire name or by its C++ member name, in exact case, and always
// written back by its wire name: "set_" writes "set", "n24" writes "24", "default_" writes
// "default", "aUXInput" writes "AUXInput", and "femaleVocal" writes "Female Vocal". Near spellings
// such as "Set", "SET", "auxinput" or "bossa nova" fail with "names no member". Integer fields
// refuse 2.0, "2", 1e2 and 2^63. Real fields take "NaN", "INF" and "-INF" but not "inf". Zoned
// times are moved to UTC, so 01:30+02:00 gives 23:30 of the previous day.
const Case kCases[] = {
    // ---- replies ----
    {"YOXResponse", R"({"thoughts":"x"})", R"({"thoughts":"x","context":{"operations":[]}})"},
    {"YOXResponse", R"({"thoughts":"x","context":null})", R"({"thoughts":"x","context":{"operations":[]}})"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":null}})", R"({"thoughts":"x","context":{"operations":[]}})"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[],"message":"ok"},"messages":[]})", "="},
    {"YOXResponse", R"({"thoughts":"x","cost":3})", nullptr, nullptr, "cost=3,"},
    {"YOXResponse", R"({"thoughts":"x","cost":3.0})", R"({"thoughts":"x","context":{"operations":[]},"cost":3.0})", nullptr, "cost=3.0,"},
    {"YOXResponse", R"({"thoughts":"x","time":"NaN","cost":"-INF"})", nullptr, nullptr, "cost=-INF,\n  time=NaN,"},
    {"YOXResponse", R"({"thoughts":"x","cost":"3"})", nullptr, nullptr, nullptr, "Expected a number, got string \"3\""},
    {"YOXResponse", R"({"thoughts":"x","usage":{"in":1,"out":[1,"a"]}})", nullptr, nullptr, "usage={in: 1, out: [1, a]},"},
    {"YOXResponse", R"({"thoughts":"x","id":5})", R"({"thoughts":"x","context":{"operations":[]}})"},
    {"YOXResponse", R"({"context":{}})", nullptr, nullptr, nullptr,
     "Deserializing to 'YOXResponse' failed due to: Tried to construct class \"YOXResponse\" with null for non-nullable field \"thoughts\"."},
    {"YOXResponse", R"({"thoughts":null})", nullptr, nullptr, nullptr, "non-nullable field \"thoughts\""},
    {"YOXResponse", R"({"thoughts":5})", nullptr, nullptr, nullptr, "Deserializing to 'String' failed due to: Expected a text, got integer 5"},
    {"YOXResponse", R"({"thoughts":"x","messages":[{"role":"tool","content":"c"}]})", nullptr, nullptr, nullptr, "\"tool\" names no member"},
    {"YOXResponse", R"({"thoughts":"x","messages":[{"role":"assistant"}]})", nullptr, nullptr, nullptr, "field \"content\""},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[null]}})", nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types: AnyOf<YOXSessionAction, YOXTrackAction, YOXBusAction, YOXApplicationAction, YOXClickTrackAction>"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[7]}})", nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":["bus"]}})", nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[{"operationType":"bus","action":"remove"},{"operationType":"Bus","action":"remove"}]}})", nullptr, nullptr, nullptr, "failed to deserialize"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[{"operationType":"plugin","action":"remove"}]}})", nullptr, nullptr, nullptr, "failed to deserialize"},
    {"YOXResponse", R"({"thoughts":"x","context":{"operations":[{"operationType":"bus","action":"create"}]}})", nullptr, nullptr, nullptr, "failed to deserialize"},
    {"Message", R"({"role":"assistant","content":"Done"})", "=", nullptr, "Message {\n  role=assistant,\n  content=Done,\n}"},
    // ---- operations ----
    {"Operation", R"({"operationType":"bus","action":"remove","trackName":"Bass","numberBus":1})",
     R"({"operationType":"bus","action":"remove","numberBus":1,"trackName":"Bass"})", nullptr, "anyOf={2: YOXBusAction {"},
    {"Operation", R"({"operationType":"clickTrack","action":"create","name":"Click"})", "=", nullptr, "anyOf={4: YOXClickTrackAction {"},
    {"Operation", R"({"operationType":"application","action":"copy","id":5})", R"({"operationType":"application","action":"copy"})", nullptr, "anyOf={3: "},
    {"Operation", R"({"operationType":"bus","action":"set","trackName":"Bass","numberBus":2,"updateType":{"level":0.5}})",
     R"({"operationType":"bus","action":"set","numberBus":2,"trackName":"Bass","updateType":{"level":0.5}})",
     R"(["operationType","bus","action","set","numberBus",2,"trackName","Bass","updateType",["level",0.5]])",
     "YOXAPIContextOperationsInner {\n  anyOf={2: YOXBusAction {\n    operationType=bus,\n    action=set_,\n    numberBus=2,\n"
     "    trackName=Bass,\n    updateType=Updatetype {\n      anyOf={0: YOXBusContextUpdateTypeLevel {\n        level=0.5,\n"
     "      }},\n    },\n  }},\n}"},
    // ---- bus ----
    {"YOXBusAction", R"({"operationType":"bus","action":"set","trackName":"Bass","numberBus":2,"updateType":{"level":-6}})",
     R"({"operationType":"bus","action":"set","numberBus":2,"trackName":"Bass","updateType":{"level":-6}})", "\"set\"", "level=-6,"},
    {"YOXBusAction", R"({"operationType":"bus","action":"remove"})", "="},
    {"YOXBusAction", R"({"operationType":"bus","action":"set_"})", R"({"operationType":"bus","action":"set"})"},
    {"YOXBusAction", R"({"operationType":"bus","action":"Set"})", nullptr, nullptr, nullptr, "\"Set\" names no member"},
    {"YOXBusAction", R"({"operationType":"bus","action":"SET"})", nullptr, nullptr, nullptr, "YOXBusActionActionEnum"},
    {"YOXBusAction", R"({"operationType":"Bus","action":"set"})", nullptr, nullptr, nullptr, "\"Bus\" names no member"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","updateType":{"position":3}})", R"({"operationType":"bus","action":"set","updateType":{"position":3}})",
     "\"updateType\",[\"position\",3]", "{1: YOXBusContextUpdateTypePosition {"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","updateType":{"level":0.5,"position":3}})", "=",
     "\"updateType\",[\"level\",0.5]]", "anyOf={0: YOXBusContextUpdateTypeLevel {\n      level=0.5,\n    }, 1: YOXBusContextUpdateTypePosition {"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","updateType":{}})", nullptr, nullptr, nullptr,
     "failed to deserialize to any of the provided types: AnyOf<YOXBusContextUpdateTypeLevel, YOXBusContextUpdateTypePosition>"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","updateType":{"gain":1}})", nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","numberBus":2.0})", nullptr, nullptr, nullptr, "Deserializing to 'int' failed due to: Expected an integer, got number 2.0"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","numberBus":"2"})", nullptr, nullptr, nullptr, "Expected an integer, got string \"2\""},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","numberBus":1e2})", nullptr, nullptr, nullptr, "Expected an integer"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","numberBus":9223372036854775808})", nullptr, nullptr, nullptr, "64-bit range"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","numberBus":null})", R"({"operationType":"bus","action":"set"})"},
    {"YOXBusAction", R"({"operationType":"bus","action":"set","trackName":3})", nullptr, nullptr, nullptr, "Expected a text"},
    {"YOXBusAction", R"({"operationType":"bus","action":3})", nullptr, nullptr, nullptr, "Invalid argument(s): \"\" names no member"},
    // ---- click track and application ----
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"create"})", nullptr, nullptr, nullptr, "non-nullable field \"name\""},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"Marimba"}})", "=", nullptr, "name=marimba,"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"marimba"}})",
     R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"Marimba"}})"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"Classic"}})", nullptr,
     "\"updateType\",[\"name\",\"Classic\"]]", "name=classic,"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"mpc"}})", nullptr, nullptr, nullptr, "failed to deserialize"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"Classic Guitar"}})", nullptr, nullptr, nullptr, "failed to deserialize"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"position":4}})", "=", nullptr, "{1: YOXClickTrackContextUpdateTypeClickNotes {"},
    {"YOXClickTrackAction", R"({"operationType":"clickTrack","action":"update","name":"C","updateType":{"name":"Classic","position":4}})", "=", nullptr, "{0: YOXClickTrackContextUpdateTypeSound {"},
    {"YOXApplicationAction", R"({"operationType":"application","action":"copy"})", "=", nullptr, "action=copy,\n}"},
    {"YOXApplicationAction", R"({"operationType":"application","action":"editWindow","isWindowValue":"true"})", nullptr, nullptr, nullptr, "Expected a boolean"},
    // ---- session ----
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S"})",
     R"({"operationType":"session","action":"save","name":"S","audioFormat":{"updateAction":"audioFormat","value":"WAV"},"bitDepth":{"updateAction":"bitDepth","value":"32"},"sampleRate":{"updateAction":"sampleRate","value":"44100"}})"},
    {"YOXSessionAction", R"({"operationType":"session","action":"save"})", nullptr, nullptr, nullptr, "field \"name\""},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":null})", nullptr, nullptr, nullptr, "field \"name\""},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S","audioFormat":null,"updateType":null})", nullptr, nullptr, "value=WAV,"},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S","bitDepth":{"value":"24"}})", nullptr, "[\"updateAction\",\"bitDepth\",\"value\",\"24\"]", "value=n24,"},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S","bitDepth":{"value":"n24"}})", nullptr, "[\"updateAction\",\"bitDepth\",\"value\",\"24\"]"},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S","bitDepth":{"value":16}})", nullptr, nullptr, nullptr, "\"\" names no member"},
    {"YOXSessionAction", R"({"operationType":"session","action":"save","name":"S","sampleRate":{"value":"22050"}})", nullptr, nullptr, nullptr, "\"22050\" names no member"},
    {"YOXSessionAction", R"({"operationType":"session","action":"update","name":"S","updateType":{"updateAction":"tempo"}})", nullptr, nullptr, nullptr,
     "AnyOf<YOXSessionName, YOXSessionAudioFormat, YOXSessionBitDepth, YOXSessionSampleRate, YOXTempo>"},
    {"Updatetype2", R"({"updateAction":"tempo","value":120})", R"({"updateAction":"tempo","value":120,"absolute":null,"start":null,"end":null})", nullptr, "{4: YOXTempo {"},
    {"Updatetype2", R"({"updateAction":"tempo","value":120,"start":{}})", R"({"updateAction":"tempo","value":120,"absolute":null,"start":{"bar":1,"beat":1},"end":null})"},
    {"Updatetype2", R"({"updateAction":"sessionName"})", R"({"updateAction":"sessionName","value":null})", nullptr, "{0: YOXSessionName {"},
    {"Updatetype2", R"({"value":"AIFF"})", R"({"updateAction":"audioFormat","value":"AIFF"})", nullptr, "anyOf={1: YOXSessionAudioFormat"},
    {"Updatetype2", R"({"value":"48000"})", R"({"updateAction":"sampleRate","value":"48000"})", nullptr, "anyOf={3: YOXSessionSampleRate"},
    {"Updatetype2", R"({})", nullptr, R"(["updateAction","audioFormat","value","WAV"])", "anyOf={1: YOXSessionAudioFormat"},
    {"Updatetype2", R"({})", nullptr, nullptr, "}, 2: YOXSessionBitDepth {"},
    {"Updatetype2", R"({})", nullptr, nullptr, "}, 3: YOXSessionSampleRate {"},
    // ---- track ----
    {"YOXTrackAction", R"({"operationType":"track","action":"remove","name":"A","type":"AudioTrack","timebase":"Samples"})", nullptr, nullptr, nullptr, "field \"format\""},
    {"YOXTrackAction", R"({"operationType":"track","action":"remove","name":"A","type":"AudioTrack","format":null,"timebase":"Samples"})", nullptr, nullptr, nullptr, "field \"format\""},
    {"YOXTrackAction", R"({"operationType":"track","action":"remove","name":"","type":"AudioTrack","format":"Mono","timebase":"Samples","preset":null,"updateType":null})",
     R"({"operationType":"track","action":"remove","name":"","type":"AudioTrack","format":"Mono","timebase":"Samples"})"},
    {"YOXTrackAction", R"({"operationType":"track","action":"create","name":"A","type":"aUXInput","format":"Stereo","timebase":"Ticks"})",
     R"({"operationType":"track","action":"create","name":"A","type":"AUXInput","format":"Stereo","timebase":"Ticks"})", nullptr, "type=aUXInput,"},
    {"YOXTrackAction", R"({"operationType":"track","action":"create","name":"A","type":"auxinput","format":"Stereo","timebase":"Ticks"})", nullptr, nullptr, nullptr, "\"auxinput\""},
    {"YOXTrackAction", R"({"operationType":"track","action":"update","name":"A","type":"AudioTrack","format":"Mono","timebase":"Samples","updateType":{"trackUpdateAction":"sound","value":"Piano"}})",
     nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types: AnyOf<YOXTrackName, YOXTrackPreset,"},
    {"YOXTrackSoundSubtype", R"({"trackUpdateAction":"soundSubtype"})", R"({"trackUpdateAction":"soundSubtype","value":"default"})", nullptr, "value=default_,"},
    {"YOXTrackSoundSubtype", R"({"trackUpdateAction":"soundSubtype","value":null})", R"({"trackUpdateAction":"soundSubtype","value":"default"})"},
    {"YOXTrackSoundSubtype", R"({"trackUpdateAction":"soundSubtype","value":"default_"})", R"({"trackUpdateAction":"soundSubtype","value":"default"})"},
    {"YOXTrackPreset", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"femaleVocal"},"soundSubtype":{"trackUpdateAction":"soundSubtype"},"adjective":{"trackUpdateAction":"adjective","value":"Bossa Nova"}})",
     R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Female Vocal"},"soundSubtype":{"trackUpdateAction":"soundSubtype","value":"default"},"adjective":{"trackUpdateAction":"adjective","value":"Bossa Nova"}})"},
    {"YOXTrackPreset", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Female vocal"},"soundSubtype":{"trackUpdateAction":"soundSubtype"},"adjective":{"trackUpdateAction":"adjective"}})",
     nullptr, nullptr, nullptr, "\"Female vocal\" names no member"},
    {"YOXTrackPreset", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound"},"soundSubtype":{"trackUpdateAction":"soundSubtype"},"adjective":{"trackUpdateAction":"adjective"}})",
     nullptr, nullptr, nullptr, "field \"value\""},
    {"YOXTrackPreset", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Piano"},"adjective":{"trackUpdateAction":"adjective"}})",
     nullptr, nullptr, nullptr, "Tried to build class \"YOXTrackPreset\" but nested builder for field \"soundSubtype\" threw: Tried to construct class \"YOXTrackSoundSubtype\" with null for non-nullable field \"trackUpdateAction\"."},
    {"YOXTrackPreset", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Piano"},"soundSubtype":{"trackUpdateAction":"soundSubtype"},"adjective":{"trackUpdateAction":"adjective","value":"bossa nova"}})",
     nullptr, nullptr, nullptr, "\"bossa nova\""},
    {"Updatetype3", R"({"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Piano"},"soundSubtype":{"trackUpdateAction":"soundSubtype"},"adjective":{"trackUpdateAction":"adjective"}})",
     nullptr, nullptr, "anyOf={1: YOXTrackPreset {"},
    // ---- track update values ----
    {"YOXTrackVolume", R"({"trackUpdateAction":"volume","value":-6,"extra":1})", R"({"trackUpdateAction":"volume","value":-6,"absolute":null})",
     R"(["trackUpdateAction","volume","value",-6,"absolute",null])", "value=-6,"},
    {"YOXTrackVolume", R"({"trackUpdateAction":"volume"})", R"({"trackUpdateAction":"volume","value":null,"absolute":null})", nullptr, "YOXTrackVolume {\n  trackUpdateAction=volume,\n}"},
    {"YOXTrackVolume", R"({"trackUpdateAction":"mute"})", nullptr, nullptr, nullptr, "Deserializing to 'YOXTrackVolumeTrackUpdateActionEnum' failed due to: Invalid argument(s): \"mute\""},
    {"YOXTrackMute", R"({"trackUpdateAction":"volume"})", nullptr, nullptr, nullptr, "\"volume\" names no member"},
    {"YOXTrackMute", R"({"trackUpdateAction":"mute","value":null})", R"({"trackUpdateAction":"mute","value":null})"},
    {"YOXTrackName", R"({"trackUpdateAction":"trackName"})", nullptr, nullptr, nullptr, "Tried to construct class \"YOXTrackName\" with null for non-nullable field \"value\"."},
    {"YOXTrackName", R"({"trackUpdateAction":"trackName","value":null})", nullptr, nullptr, nullptr, "field \"value\""},
    {"YOXTrackSolo", R"({"trackUpdateAction":"solo","value":"true"})", nullptr, nullptr, nullptr, "Deserializing to 'bool?' failed due to: Expected a boolean"},
    {"YOXTrackPan", R"({"trackUpdateAction":"pan","value":"NaN"})", R"({"trackUpdateAction":"pan","value":"NaN","absolute":null})", nullptr, "value=NaN,"},
    {"YOXTrackPan", R"({"trackUpdateAction":"pan","value":"INF","absolute":true})", R"({"trackUpdateAction":"pan","value":"INF","absolute":true})"},
    {"YOXTrackPan", R"({"trackUpdateAction":"pan","value":"-INF"})", R"({"trackUpdateAction":"pan","value":"-INF","absolute":null})"},
    {"YOXTrackPan", R"({"trackUpdateAction":"pan","value":"inf"})", nullptr, nullptr, nullptr, "Expected a number"},
    {"YOXTimelineSelection", R"({"trackUpdateAction":"timelineSelection","repeatCount":2})", R"({"trackUpdateAction":"timelineSelection","bars":null,"bits":null,"repeatCount":2})"},
    {"YOXTimelineSelection", R"({"trackUpdateAction":"timelineSelection","repeatCount":2.5})", nullptr, nullptr, nullptr, "Expected an integer, got number 2.5"},
    {"YOXTimelineSelection", R"({"trackUpdateAction":"timelineSelection","bars":{}})",
     R"({"trackUpdateAction":"timelineSelection","bars":{"start":null,"end":null},"bits":null,"repeatCount":null})",
     R"(["trackUpdateAction","timelineSelection","bars",["start",null,"end",null],"bits",null,"repeatCount",null])"},
    {"YOXTimelineSelection", R"({"trackUpdateAction":"timelineSelection","bits":"1-2"})", nullptr, nullptr, nullptr, "Deserializing to 'YOXRange?' failed due to: Expected an object"},
    {"YOXRange", R"({"start":8,"end":1})", "="},
    // ---- session pass and registry records ----
    {"SessionPassEntryResponse", R"({"ok":true,"id":"e1","storedAt":"t1","extra":[1]})", R"({"ok":true,"id":"e1","storedAt":"t1"})", nullptr,
     "SessionPassEntryResponse {\n  ok=true,\n  id=e1,\n  storedAt=t1,\n}"},
    {"SessionPassEntryResponse", R"({"ok":true,"id":"e1","storedAt":null})", nullptr, nullptr, nullptr, "field \"storedAt\""},
    {"MessageIn", R"({"role":"user","content":"c","timestamp":5})", R"({"role":"user","content":"c","timestamp":5,"modality":"text"})"},
    {"MessageIn", R"({"role":"system","content":"c","timestamp":5})", nullptr, nullptr, nullptr, "\"system\" names no member"},
    {"MessageIn", R"({"role":"user","content":"c","timestamp":5.5})", nullptr, nullptr, nullptr, "Expected an integer"},
    {"MessageIn", R"({"role":"user","content":"c","timestamp":"5"})", nullptr, nullptr, nullptr, "Expected an integer"},
    {"MessagesPage", R"({})", R"({"items":[]})"},
    {"MessagesPage", R"({"items":[1,"a",{"k":[true]}]})", "="},
    {"HTTPValidationError", R"({})", R"({})"},
    {"HTTPValidationError", R"({"detail":[]})", R"({"detail":[]})"},
    {"ValidationError", R"({"loc":["body",0],"msg":"m","type":"t"})", "=", nullptr, "loc=[ValidationErrorLocInner {\n    anyOf={0: body},\n  }, ValidationErrorLocInner {\n    anyOf={1: 0},"},
    {"ValidationError", R"({"loc":[true],"msg":"m","type":"t"})", nullptr, nullptr, nullptr, "AnyOf<String, int>"},
    {"ValidationError", R"({"loc":[0.5],"msg":"m","type":"t"})", nullptr, nullptr, nullptr, "failed to deserialize to any of the provided types: AnyOf<String, int>"},
    {"UserUpdate", R"({})", R"({})"},
    {"UserResponse", R"({"email":"e","id":"i","is_active":true,"created_at":"2025-03-07T23:30:00Z","updated_at":"2025-03-07T23:30:00.123456Z","last_login":"2025-03-08T01:30:00+02:00"})",
     R"({"email":"e","id":"i","is_active":true,"created_at":"2025-03-07T23:30:00.000Z","updated_at":"2025-03-07T23:30:00.123456Z","last_login":"2025-03-07T23:30:00.000Z"})",
     nullptr, "lastLogin=2025-03-07 23:30:00.000Z,"},
    {"UserResponse", R"({"email":"e","id":"i","created_at":"2025-03-07T23:30:00Z","updated_at":"2025-03-07T23:30:00Z"})", nullptr, nullptr, nullptr,
     "Tried to construct class \"UserResponse\" with null for non-nullable field \"isActive\"."},
};

// No name generator is given, so googletest names each row by its index; PrintTo's type and JSON
// tell the rows apart in failure output.
INSTANTIATE_TEST_SUITE_P(Models, DecodeCase, ::testing::ValuesIn(kCases));

} // namespace
} // namespace tandrel::api
