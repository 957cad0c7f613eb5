// Turning a backend reply's operations into operation data maps, and the road's text forms.

#include "agents/servercommand/ContextParser.h"
#include "agents/servercommand/ServerTextForms.h"

#include "api/models/ServerCommandModels.h"
#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using agents::ContextParser;

api::YOXResponse reply(const std::string& operations)
{
    return api::readObjectForm<api::YOXResponse>(
        Json::parse(R"({"thoughts":"t","context":{"operations":)" + operations + R"(,"message":"m"}})"));
}

const char* kVolume = R"({"operationType":"track","action":"update","name":"Bass","type":"AudioTrack","format":"Mono",)"
                      R"("timebase":"Samples","updateType":{"trackUpdateAction":"volume","value":-6.0}})";
const char* kMute = R"({"operationType":"track","action":"update","name":"Keys","type":"AudioTrack","format":"Stereo",)"
                    R"("timebase":"Samples","updateType":{"trackUpdateAction":"mute","value":true}})";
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
    EXPECT_EQ(data->dump(), expected.dump());
    EXPECT_FALSE(parser.extractOperationData("track"));
}

TEST(ContextParserTest, OperationsOfOneTypeComeOutInReplyOrder)
{
    auto parser =
        ContextParser::fromYOXResponse(reply(std::string("[") + kVolume + "," + kSession + "," + kMute + "]"));
    EXPECT_EQ(parser.getOperationsList(), (std::vector<std::string>{"track", "session", "track"}));
    EXPECT_EQ(parser.extractOperationData("track")->at("name"), "Bass");
    EXPECT_EQ(parser.extractOperationData("track")->at("name"), "Keys");
    EXPECT_FALSE(parser.extractOperationData("track"));
    const auto session = parser.extractOperationData("session");
    ASSERT_TRUE(session);
    // A nested record other than preset or updateType collapses to its last field.
    EXPECT_EQ(session->at("bitDepth"), "24");
    EXPECT_FALSE(parser.extractOperationData("bus"));
}

struct FlattenCase {
    const char* name;
    const char* input;
    const char* expected;
};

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
};

TEST(ContextParserTest, FlatteningTable)
{
    for (const auto& c : kFlattenCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContextParser::flattenJson(Json::parse(c.input)).dump(), Json::parse(c.expected).dump());
    }
}

TEST(ContextParserTest, PairingASerializedList)
{
    EXPECT_EQ(ContextParser::_ensureMapFromSerialized(Json::parse(R"(["a",1,"b",[2],"c"])")).dump(),
              R"({"a":1,"b":[2]})");
    EXPECT_EQ(ContextParser::_ensureMapFromSerialized(Json::parse(R"({"k":1})")).dump(), R"({"k":1})");
    try {
        ContextParser::_ensureMapFromSerialized(Json::parse(R"([1,"a"])"));
        FAIL() << "a number key was accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Expected String key but got integer");
    }
    try {
        ContextParser::_ensureMapFromSerialized(Json("x"));
        FAIL() << "a text was accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Unexpected serialized type: string");
    }
}

TEST(ContextParserTest, NestingBeyondTheReadersLimitIsRefused)
{
    Json deepMap = 1;
    for (int i = 0; i < ContextParser::maxNesting + 5; ++i)
        deepMap = Json{{"k", deepMap}};
    EXPECT_THROW(ContextParser::flattenJson(deepMap), FormatError);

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
    ContextParser parser(Json::parse(R"({"operations":[{"anyOf":{"0":{"operationType":3}}}]})"));
    EXPECT_THROW(parser.getOperationsList(), FormatError);
    ContextParser skipping(Json::parse(R"({"operations":[{"x":1},{"anyOf":{"0":{"action":"a"}}},)"
                                       R"({"anyOf":{"0":{"operationType":"bus"}}}]})"));
    EXPECT_EQ(skipping.getOperationsList(), std::vector<std::string>{"bus"});
}

TEST(ServerTextFormsTest, PlainTextOfMapsAndDurations)
{
    const Json value = Json::parse(R"({"name":"Bass","gain":1.0,"ratio":0.25,"count":3,"on":true,"none":null,)"
                                   R"("list":["a",2.5],"nested":{"k":"v"}})");
    EXPECT_EQ(agents::plainText(value),
              "{name: Bass, gain: 1.0, ratio: 0.25, count: 3, on: true, none: null, list: [a, 2.5], nested: {k: v}}");
    EXPECT_EQ(agents::plainText(Json::object()), "{}");
    using std::chrono::microseconds;
    EXPECT_EQ(agents::durationText(microseconds(1250000)), "0:00:01.250000");
    EXPECT_EQ(agents::durationText(microseconds(3723000007LL)), "1:02:03.000007");
}

} // namespace
} // namespace tandrel::test
