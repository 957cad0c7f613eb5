// Turning a backend reply's operations into operation data maps, and the road's text forms.

#include "agents/servercommand/ContextParser.h"
#include "agents/servercommand/ServerTextForms.h"

#include "api/models/ServerCommandModels.h"
#include "core/errors/AppError.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using agents::ContextParser;

// Wraps the given operations array in a full reply envelope and reads it as a YOXResponse, so each
// test supplies only the operations.
api::YOXResponse reply(const std::string& operations)
{
    return api::readObjectForm<api::YOXResponse>(
        Json::parse(R"({"thoughts":"t","context":{"operations":)" + operations + R"(,"message":"m"}})"));
}

// These fixtures are raw operations. Volume and mute share a type and differ in name and
// updateType.
const char* kVolume = R"({"operationType":"track","action":"update","name":"Bass","type":"AudioTrack","format":"Mono",)"
                      R"("timebase":"Samples","updateType":{"trackUpdateAction":"volume","value":-6.0}})";
const char* kMute = R"({"operationType":"track","action":"update","name":"Keys","type":"AudioTrack","format":"Stereo",)"
                    R"("timebase":"Samples","updateType":{"trackUpdateAction":"mute","value":true}})";
// bitDepth is a nested record that is neither preset nor updateType, so extraction reduces it to
// its last field.
const char* kSession = R"({"operationType":"session","action":"save","name":"S","audioFormat":{},)"
                       R"("bitDepth":{"updateAction":"bitDepth","value":"24"},"sampleRate":{}})";

TEST(ContextParserTest, ATrackOperationBecomesTheMapTheFactoryReads)
{
    auto parser = ContextParser::fromYOXResponse(reply(std::string("[") + kVolume + "]"));
    const auto data = parser.extractOperationData("track");
    ASSERT_TRUE(data);
    // updateType holds exactly the fields the member set; "processed" comes last.
    const Json expected = Json::parse(R"({"operationType":"track","action":"update","name":"Bass","type":"AudioTrack",)"
                                      R"("format":"Mono","timebase":"Samples",)"
                                      R"("updateType":{"trackUpdateAction":"volume","value":-6.0,"absolute":null},)"
                                      R"("processed":true})");
    // Comparing dumps makes key order part of the check. "absolute" is filled with null, and
    // "processed":true marks the operation as taken.
    EXPECT_EQ(data->dump(), expected.dump());
    // Once an operation is extracted it is marked taken, so a second request for "track" finds
    // nothing.
    EXPECT_FALSE(parser.extractOperationData("track"));
}

TEST(ContextParserTest, OperationsOfOneTypeComeOutInReplyOrder)
{
    auto parser =
        ContextParser::fromYOXResponse(reply(std::string("[") + kVolume + "," + kSession + "," + kMute + "]"));
    // getOperationsList reports every operation's type in reply order, repeats included, and takes
    // nothing.
    EXPECT_EQ(parser.getOperationsList(), (std::vector<std::string>{"track", "session", "track"}));
    EXPECT_EQ(parser.extractOperationData("track")->at("name"), "Bass");
    EXPECT_EQ(parser.extractOperationData("track")->at("name"), "Keys");
    EXPECT_FALSE(parser.extractOperationData("track"));
    const auto session = parser.extractOperationData("session");
    ASSERT_TRUE(session);
    // A nested record other than preset or updateType collapses to its last field.
    EXPECT_EQ(session->at("bitDepth"), "24");
    // A type absent from the reply yields an empty result rather than an error.
    EXPECT_FALSE(parser.extractOperationData("bus"));
}

// This runs 30,000 operations over three types. Take the case i = 100, which is a session op: its
// wrapper also holds a track op with i = -1. That op comes out among the tracks after 99 and
// before 102.
TEST(ContextParserTest, EveryOperationOfALongListComesOutOnceInListOrder)
{
    // Three types in turn; some already taken; one wrapper holding two operations; entries that
    // are no operation at all.
    const std::vector<std::string> types{"track", "session", "bus"};
    const int count = 30'000;
    Json operations = Json::array();
    std::map<std::string, std::vector<int>> expected;
    for (int i = 0; i < count; ++i) {
        // The type cycles track, session, bus by i modulo 3.
        const std::string& type = types[static_cast<std::size_t>(i) % types.size()];
        Json operation{{"operationType", type}, {"i", i}};
        // Every seventh operation is already marked processed, so extraction must skip it.
        if (i % 7 == 0)
            operation["processed"] = true;
        else
            expected[type].push_back(i);
        // Each operation sits under key "0" of an anyOf wrapper.
        Json anyOf{{"0", std::move(operation)}};
        if (i == 100) {
            anyOf["1"] = Json{{"operationType", "track"}, {"i", -1}, {"processed", false}};
            expected["track"].push_back(-1);
        }
        operations.push_back(Json{{"anyOf", std::move(anyOf)}});
        // This adds a wrapper every 1,000 operations whose entries have no text type. Extraction
        // passes over them without error.
        if (i % 1000 == 0)
            operations.push_back(Json{{"anyOf", Json{{"0", 3}, {"1", Json{{"operationType", 4}}}}}});
    }
    // Built from the context object directly instead of from a full reply.
    ContextParser parser(Json{{"operations", std::move(operations)}});
    for (const auto& type : types) {
        std::vector<int> taken;
        while (auto data = parser.extractOperationData(type)) {
            // Each extracted map ends with processed set to true.
            EXPECT_EQ(data->back(), true);
            taken.push_back(data->at("i").get<int>());
        }
        EXPECT_EQ(taken, expected[type]) << type;
    }
    EXPECT_FALSE(parser.extractOperationData("track"));
    EXPECT_FALSE(parser.extractOperationData("click"));
}

struct FlattenCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Each case shows one flattening rule. In the "list and map" case, "a.b":[1,2] first gives its
// last field. The later nested "b":[] then yields null in that same slot, and "b.c":4 is
// overwritten by "a.b.c":5.
const std::vector<FlattenCase> kFlattenCases{
    {"updateType list as map", R"({"operationType":"track","updateType":["trackUpdateAction","solo","value",true]})",
     R"({"operationType":"track","updateType":{"trackUpdateAction":"solo","value":true}})"},
    {"preset with nested records",
     R"({"preset":["trackUpdateAction","preset","sound",["trackUpdateAction","sound","value","Piano"]]})",
     R"({"preset":{"trackUpdateAction":"preset","sound":{"trackUpdateAction":"sound","value":"Piano"}}})"},
    {"other nested record gives its last field", R"({"range":["start",1,"end",2]})", R"({"range":2})"},
    {"empty list is null", R"({"trackNames":[]})", R"({"trackNames":null})"},
    {"nested map becomes dotted keys", R"({"a":{"b":1,"c":{"d":"x"}},"e":false})", R"({"a.b":1,"a.c.d":"x","e":false})"},
    {"odd trailing item dropped", R"({"updateType":["trackUpdateAction","mute","value"]})",
     R"({"updateType":{"trackUpdateAction":"mute"}})"},
    {"non-text key skipped", R"({"updateType":[1,"x","value",3]})", R"({"updateType":{"value":3}})"},
    {"inner list merged", R"({"updateType":[["a",1],"b",2]})", R"({"updateType":{"a":1,"b":2}})"},
    {"processed stays last", R"({"action":"x","processed":true})", R"({"action":"x","processed":true})"},
    // Members that flatten to one dotted key: the first keeps its place, the last its value.
    {"nested value wins over an earlier dotted key", R"({"a.b":1,"x":0,"a":{"b":2}})", R"({"a.b":2,"x":0})"},
    {"dotted key wins over an earlier nested value", R"({"a":{"b":2,"c":3},"x":0,"a.b":1})",
     R"({"a.b":1,"a.c":3,"x":0})"},
    {"list and map under one dotted key", R"({"a.b":[1,2],"a":{"b":[],"b.c":4},"a.b.c":5})",
     R"({"a.b":null,"a.b.c":5})"},
    {"repeated pair key keeps its first place", R"({"updateType":["k",1,"v",2,"k",3]})",
     R"({"updateType":{"k":3,"v":2}})"},
    {"inner list pair replaced by a later one", R"({"preset":[["a",1,"b",2],"a",["c",3],"b",4]})",
     R"({"preset":{"a":{"c":3},"b":4}})"},
};

// Dumps are compared so that key order, not just content, must match.
TEST(ContextParserTest, FlatteningTable)
{
    for (const auto& c : kFlattenCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContextParser::flattenJson(Json::parse(c.input)).dump(), Json::parse(c.expected).dump());
    }
}

TEST(ContextParserTest, PairingASerializedList)
{
    // Items pair as key then value. The trailing "c" without a value is dropped, and a list value
    // like [2] is kept as it is.
    EXPECT_EQ(ContextParser::_ensureMapFromSerialized(Json::parse(R"(["a",1,"b",[2],"c"])")).dump(),
              R"({"a":1,"b":[2]})");
    // A repeated key keeps its first position and takes its last value.
    EXPECT_EQ(ContextParser::_ensureMapFromSerialized(Json::parse(R"(["a",1,"b",2,"a",3])")).dump(),
              R"({"a":3,"b":2})");
    EXPECT_EQ(ContextParser::_ensureMapFromSerialized(Json::parse(R"({"k":1})")).dump(), R"({"k":1})");
    // A number key is refused here with a message naming its type. In flattenJson, by contrast,
    // such a key and its value are skipped.
    try {
        ContextParser::_ensureMapFromSerialized(Json::parse(R"([1,"a"])"));
        FAIL() << "a number key was accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Expected String key but got integer");
    }
    try {
        // Neither list nor map, so it is refused.
        ContextParser::_ensureMapFromSerialized(Json("x"));
        FAIL() << "a text was accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Unexpected serialized type: string");
    }
}

// The last member, "n", covers n.k1, n.k1001 and so on, every i with i % 1000 == 1. Those keys
// take -i but stay in their slots, and "n.updateType" is the one new key, making 80,001.
TEST(ContextParserTest, AnOperationOfEightyThousandMembersFlattensInOrder)
{
    // Even members are plain, odd ones dotted; a map at the end sets again some dotted keys (they
    // keep their places) and adds one. Large enough that a lookup per member would stall.
    const int count = 80'000;
    Json operation = Json::object();
    auto& members = static_cast<Json::object_t::Container&>(operation.get_ref<Json::object_t&>());
    for (int i = 0; i < count; ++i)
        members.emplace_back((i % 2 ? "n.k" : "k") + std::to_string(i), i);
    Json nested = Json::object();
    for (int i = 1; i < count; i += 1000)
        nested["k" + std::to_string(i)] = -i;
    nested["updateType"] = Json::array({"value", 7});
    members.emplace_back("n", std::move(nested));

    const Json flat = ContextParser::flattenJson(operation);
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(count) + 1);
    const auto& entries = static_cast<const Json::object_t::Container&>(flat.get_ref<const Json::object_t&>());
    for (int i = 0; i < count; ++i) {
        const auto& [key, value] = entries[static_cast<std::size_t>(i)];
        ASSERT_EQ(key, (i % 2 ? "n.k" : "k") + std::to_string(i));
        ASSERT_EQ(value, i % 1000 == 1 ? -i : i) << key;
    }
    EXPECT_EQ(entries.back().first, "n.updateType");
    // A list under updateType becomes a map even after the prefix, giving {"value":7}.
    EXPECT_EQ(entries.back().second, (Json{{"value", 7}}));

    // The same through the serialized list form and a structured list of as many pairs.
    Json list = Json::array();
    // This builds 80,000 pairs over 40,000 keys, each appearing twice. Key p0 appears at j = 0 and
    // again at j = 40,000, so it keeps first place with value 40000. The last key, p39999, ends
    // with 79999.
    for (int j = 0; j < count; ++j) {
        list.push_back("p" + std::to_string(j % (count / 2)));
        list.push_back(j);
    }
    const Json paired = ContextParser::_ensureMapFromSerialized(list);
    // Both pairing routines must agree on a list this large.
    const Json structured = ContextParser::_extractStructuredMap(list);
    ASSERT_EQ(paired.size(), static_cast<std::size_t>(count / 2));
    EXPECT_EQ(structured, paired);
    EXPECT_EQ(paired.begin().key(), "p0");
    EXPECT_EQ(paired.at("p0"), count / 2);
    EXPECT_EQ(paired.back(), count - 1);
}

TEST(ContextParserTest, NestingBeyondTheReadersLimitIsRefused)
{
    // The map is nested five levels past maxNesting, so flattening must refuse it.
    Json deepMap = 1;
    for (int i = 0; i < ContextParser::maxNesting + 5; ++i)
        deepMap = Json{{"k", deepMap}};
    EXPECT_THROW(ContextParser::flattenJson(deepMap), FormatError);

    // A list nests just as deeply under updateType and must also be refused.
    Json deepList = Json::array({"v", 1});
    for (int i = 0; i < ContextParser::maxNesting + 5; ++i)
        deepList = Json::array({deepList});
    EXPECT_THROW(ContextParser::flattenJson(Json{{"updateType", deepList}}), FormatError);

    // Up to the limit it is read.
    Json shallow = 1;
    for (int i = 0; i < ContextParser::maxNesting - 1; ++i)
        shallow = Json{{"k", shallow}};
    EXPECT_EQ(ContextParser::flattenJson(shallow).size(), 1u);
}

TEST(ContextParserTest, AnOperationTypeThatIsNotTextIsRefused)
{
    // getOperationsList refuses a non-text operationType outright.
    ContextParser parser(Json::parse(R"({"operations":[{"anyOf":{"0":{"operationType":3}}}]})"));
    EXPECT_THROW(parser.getOperationsList(), FormatError);
    // Entries with no anyOf, or with no operationType, are skipped silently. Only "bus" is listed.
    ContextParser skipping(Json::parse(R"({"operations":[{"x":1},{"anyOf":{"0":{"action":"a"}}},)"
                                       R"({"anyOf":{"0":{"operationType":"bus"}}}]})"));
    EXPECT_EQ(skipping.getOperationsList(), std::vector<std::string>{"bus"});
}

TEST(ServerTextFormsTest, PlainTextOfMapsAndDurations)
{
    // Keys and strings appear unquoted, and reals keep a decimal point, so 1.0 stays "1.0".
    const Json value = Json::parse(R"({"name":"Bass","gain":1.0,"ratio":0.25,"count":3,"on":true,"none":null,)"
                                   R"("list":["a",2.5],"nested":{"k":"v"}})");
    EXPECT_EQ(agents::plainText(value),
              "{name: Bass, gain: 1.0, ratio: 0.25, count: 3, on: true, none: null, list: [a, 2.5], nested: {k: v}}");
    EXPECT_EQ(agents::plainText(Json::object()), "{}");
    using std::chrono::microseconds;
    EXPECT_EQ(agents::durationText(microseconds(1250000)), "0:00:01.250000");
    // 3,723,000,007 µs splits into 1 h (3,600,000,000 µs) plus 2 min (120,000,000 µs) plus 3 s,
    // leaving 7 µs. This gives "1:02:03.000007".
    EXPECT_EQ(agents::durationText(microseconds(3723000007LL)), "1:02:03.000007");
}

TEST(ServerTextFormsTest, ProgressAndRealsKeepThePointUnderADecimalComma)
{
    const struct {
        double fraction;
        // Fractions print as a percent with one decimal, so 0.9996 gives 99.96 and rounds to
        // "100.0".
        const char* text;
    } cases[] = {{0.0, "0.0"}, {0.5, "50.0"}, {0.123, "12.3"}, {0.9996, "100.0"}, {1.0, "100.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(agents::fractionText(c.fraction), c.text);

    DecimalCommaLocale comma;
    // The same outputs are checked again under a decimal-comma locale. The test is skipped if that
    // locale cannot be set.
    if (!comma.active())
        GTEST_SKIP() << comma.missing();
    for (const auto& c : cases)
        EXPECT_EQ(agents::fractionText(c.fraction), c.text);
    EXPECT_EQ(agents::plainText(Json::parse(R"({"ratio":0.25})")), "{ratio: 0.25}");
}

} // namespace
} // namespace tandrel::test
