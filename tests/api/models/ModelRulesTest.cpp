/*
 * Tests the rules shared by the generated models. Builders report missing and failing nested
 * fields, seed defaults, and copy values through toBuilder. Written forms keep key order, and
 * equality ignores number spelling and object key order. Text form handles indentation and number
 * spelling. Reading fails on bad enums, wrong types and inputs past the nesting, text and list
 * caps. Dates and times have a fixed text.
 */
#include "api/entity/IsoDateTime.h"
#include "api/models/RegistryModels.h"
#include "api/models/ServerCommandModels.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tandrel::api {
namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// ---- builders ----

TEST(ModelBuilder, MissingRequiredFieldNamesClassAndField)
{
    try {
        // The empty lambda sets nothing, so the build fails and the message names the class and
        // its missing "prompt" field.
        YOXRequest::create([](Builder<YOXRequest>&) {});
        FAIL() << "built";
    } catch (const NullFieldError& e) {
        EXPECT_STREQ(e.what(), "Tried to construct class \"YOXRequest\" with null for non-nullable field \"prompt\".");
    }
}

TEST(ModelBuilder, FailingNestedBuilderOutranksMissingField)
{
    // No session id and an entry without its key: the entry's failure names the error.
    Builder<SessionPassEntryRequest> builder;
    // Touching the nested entry builder sets only its timestamp, leaving its required key unset.
    builder.nested<&SessionPassEntryRequest::entry>().set<&SessionPassEntryIn::timestamp>(5);
    try {
        // Both sessionId and entry.key are missing, but the nested failure is the one reported,
        // and its message embeds the inner error.
        builder.build();
        FAIL() << "built";
    } catch (const NestedFieldError& e) {
        EXPECT_STREQ(e.what(), "Tried to build class \"SessionPassEntryRequest\" but nested builder for field \"entry\" threw: "
                               "Tried to construct class \"SessionPassEntryIn\" with null for non-nullable field \"key\".");
    }
    // With a complete entry the missing session id stands.
    builder.nested<&SessionPassEntryRequest::entry>().set<&SessionPassEntryIn::key>("k1");
    // The same builder is reused; once the entry is complete, the outer missing sessionId raises
    // the plain null-field error.
    EXPECT_THROW(builder.build(), NullFieldError);
    builder.set<&SessionPassEntryRequest::sessionId>("s1");
    EXPECT_EQ(builder.build().entry.key, "k1");
}

TEST(ModelBuilder, UntouchedRequiredNestedBuildsEmptyAndFailsInside)
{
    Builder<SessionPassEntryRequest> builder;
    builder.set<&SessionPassEntryRequest::sessionId>("s1");
    // The entry was never touched, yet tryBuild still builds it from an empty nested builder, so
    // the failure comes from inside the entry rather than as a missing field.
    const auto result = builder.tryBuild();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ModelErrorKind::nestedField);
    EXPECT_NE(result.error().message.find("field \"entry\" threw"), std::string::npos);
}

TEST(ModelBuilder, TouchedButEmptyOptionalNestedFails)
{
    Builder<MessageIn> builder;
    builder.set<&MessageIn::role>(MessageInRoleEnum::user).set<&MessageIn::content>("c").set<&MessageIn::timestamp>(1);
    // Touching an optional nested field makes it present with an empty builder, so its own
    // required fields must then be set; it does not fall back to absent.
    builder.nested<&MessageIn::proToolsSession>();
    try {
        builder.build();
        FAIL() << "built";
    } catch (const NestedFieldError& e) {
        EXPECT_NE(std::string(e.what()).find("class \"MessageIn\" but nested builder for field \"proToolsSession\""), std::string::npos);
    }
}

TEST(ModelBuilder, DefaultsSeedNewBuildersAndCanBeCleared)
{
    const auto built = MessageIn::create([](Builder<MessageIn>& b) {
        b.set<&MessageIn::role>(MessageInRoleEnum::assistant).set<&MessageIn::content>("c").set<&MessageIn::timestamp>(1);
    });
    // modality was never set; the builder starts with its default.
    EXPECT_EQ(built.modality, MessageInModalityEnum::text);
    auto builder = built.toBuilder();
    // Clearing drops the default, so modality is left out of the written object entirely.
    builder.clear<&MessageIn::modality>();
    EXPECT_EQ(writeObjectForm(builder.build()).dump(), R"({"role":"assistant","content":"c","timestamp":1})");

    // A bare builder for YOXSessionBitDepth builds from defaults alone, and those equal
    // updateAction "bitDepth" with value "32".
    const auto depth = Builder<YOXSessionBitDepth>().build();
    EXPECT_EQ(depth, readObjectForm<YOXSessionBitDepth>(parse(R"({"updateAction":"bitDepth","value":"32"})")));
    // Reading an object without updateAction fills in the same default, so the hashes match.
    EXPECT_EQ(std::hash<YOXSessionBitDepth>{}(depth),
              std::hash<YOXSessionBitDepth>{}(readObjectForm<YOXSessionBitDepth>(parse(R"({"value":"32"})"))));
}

TEST(ModelBuilder, ToBuilderEditsNestedValuesAndLeavesTheOriginal)
{
    const auto request = YOXRequest::create([](Builder<YOXRequest>& b) {
        b.set<&YOXRequest::prompt>("p");
        b.nested<&YOXRequest::state>().set<&YOXCurrentState::sessionInfo>("one");
    });
    // toBuilder copies the value; edits through the builder, nested ones included, leave request
    // unchanged.
    auto builder = request.toBuilder();
    builder.nested<&YOXRequest::state>().set<&YOXCurrentState::sessionInfo>("two");
    const auto changed = builder.build();
    EXPECT_EQ(request.state.sessionInfo, "one");
    EXPECT_EQ(changed.state.sessionInfo, "two");
    EXPECT_NE(request, changed);
    // Building twice from one builder gives equal values.
    EXPECT_EQ(builder.build(), changed);
}

TEST(ModelBuilder, TimelineRangeBuilderTouchedMakesPresentEmptyRange)
{
    Builder<YOXTimelineSelection> builder;
    builder.set<&YOXTimelineSelection::trackUpdateAction>(YOXTimelineSelectionTrackUpdateActionEnum::timelineSelection);
    // Touching bars with nothing set makes a present range whose start and end are null.
    builder.nested<&YOXTimelineSelection::bars>();
    EXPECT_EQ(writeObjectForm(builder.build()).dump(),
              R"({"trackUpdateAction":"timelineSelection","bars":{"start":null,"end":null},"bits":null,"repeatCount":null})");
}

// ---- written forms of requests ----

TEST(ModelForms, RequestsWriteTheirKeysInOrder)
{
    const auto smallest = YOXRequest::create([](Builder<YOXRequest>& b) { b.set<&YOXRequest::prompt>("p"); });
    // The unset sessionID is left out, while the required state is written as an empty object.
    EXPECT_EQ(writeObjectForm(smallest).dump(), R"({"prompt":"p","state":{}})");
    const auto full = smallest.toBuilder().set<&YOXRequest::sessionID>("r1").build();
    EXPECT_EQ(writeObjectForm(full).dump(), R"({"prompt":"p","state":{},"sessionID":"r1"})");

    const auto entry = SessionPassEntryIn::create([](Builder<SessionPassEntryIn>& b) {
        b.set<&SessionPassEntryIn::key>("k1").set<&SessionPassEntryIn::timestamp>(5);
    });
    const auto request = SessionPassEntryRequest::create([&](Builder<SessionPassEntryRequest>& b) {
        b.set<&SessionPassEntryRequest::sessionId>("s1").set<&SessionPassEntryRequest::entry>(entry);
    });
    // Keys follow declaration order, and the unset value is written as null inside the entry.
    EXPECT_EQ(writeObjectForm(request).dump(), R"({"sessionId":"s1","entry":{"key":"k1","value":null,"timestamp":5}})");
    EXPECT_EQ(writeListForm(request).dump(), R"(["sessionId","s1","entry",["key","k1","value",null,"timestamp",5]])");
    // The text form leaves out null fields such as value and indents nested objects two more
    // spaces.
    EXPECT_EQ(request.toString(), "SessionPassEntryRequest {\n  sessionId=s1,\n  entry=SessionPassEntryIn {\n    key=k1,\n"
                                  "    timestamp=5,\n  },\n}");
}

// ---- equality and hash ----

TEST(ModelEquality, NumbersCompareByValueAndHashAlike)
{
    // 3 and 3.0 compare equal and hash alike, yet each is written back with its own spelling.
    const auto a = readObjectForm<YOXTrackVolume>(parse(R"({"trackUpdateAction":"volume","value":3})"));
    const auto b = readObjectForm<YOXTrackVolume>(parse(R"({"trackUpdateAction":"volume","value":3.0})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_EQ(writeObjectForm(a).dump(), R"({"trackUpdateAction":"volume","value":3,"absolute":null})");
    EXPECT_EQ(writeObjectForm(b).dump(), R"({"trackUpdateAction":"volume","value":3.0,"absolute":null})");
    EXPECT_NE(a, readObjectForm<YOXTrackVolume>(parse(R"({"trackUpdateAction":"volume","value":3.5})")));
    // Number treats NaN as equal to itself, unlike plain double comparison.
    EXPECT_EQ(Number(std::numeric_limits<double>::quiet_NaN()), Number(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ModelEquality, JsonValuesAreDeepAndOrderFree)
{
    // Object key order and 2 against 2.0 do not affect equality of free-form JSON values, but
    // array order does (case c).
    const auto a = readObjectForm<YOXResponse>(parse(R"({"thoughts":"t","usage":{"a":1,"b":{"c":[1,2]}}})"));
    const auto b = readObjectForm<YOXResponse>(parse(R"({"usage":{"b":{"c":[1,2.0]},"a":1},"thoughts":"t"})"));
    const auto c = readObjectForm<YOXResponse>(parse(R"({"thoughts":"t","usage":{"a":1,"b":{"c":[2,1]}}})"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_NE(a, c);
}

TEST(ModelEquality, AbsentAndEmptyListsDifferAndOrderCounts)
{
    // A missing list and a present empty list are different values.
    const auto absent = readObjectForm<HTTPValidationError>(parse("{}"));
    const auto empty = readObjectForm<HTTPValidationError>(parse(R"({"detail":[]})"));
    EXPECT_NE(absent, empty);
    const auto ab = readObjectForm<SessionsPage>(parse(R"({"sessionIds":["a","b"]})"));
    const auto ba = readObjectForm<SessionsPage>(parse(R"({"sessionIds":["b","a"]})"));
    EXPECT_NE(ab, ba);
}

TEST(ModelEquality, ReadingTwiceGivesEqualValues)
{
    const char* text = R"({"operationType":"session","action":"update","name":"S","updateType":{"updateAction":"tempo","value":96.5,"start":{"bar":3}}})";
    const auto a = readObjectForm<YOXSessionAction>(parse(text));
    const auto b = readObjectForm<YOXSessionAction>(parse(text));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
}

// ---- text form ----

TEST(ModelText, IndentationIsRestoredWhenTextFormThrows)
{
    // Each TextIndentScope adds two columns; destructors run during unwinding, so the level
    // returns to zero after the throw.
    EXPECT_EQ(textIndent(), 0);
    try {
        TextIndentScope outer;
        TextIndentScope inner;
        EXPECT_EQ(textIndent(), 4);
        throw std::runtime_error("mid-text");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(textIndent(), 0);
    const auto level = readObjectForm<YOXBusContextUpdateTypeLevel>(parse(R"({"level":0.5})"));
    // After the reset, nested text starts again at two spaces.
    EXPECT_EQ(level.toString(), "YOXBusContextUpdateTypeLevel {\n  level=0.5,\n}");
}

TEST(ModelText, RealsShowShortestWithAPoint)
{
    // Reals always show a decimal point and their shortest digits, never an exponent, even for
    // 1e21 and 5e-05; integers show no point.
    EXPECT_EQ(Number(1.0).toString(), "1.0");
    EXPECT_EQ(Number(0.1).toString(), "0.1");
    EXPECT_EQ(Number(-6).toString(), "-6");
    EXPECT_EQ(Number(1e21).toString(), "1000000000000000000000.0");
    EXPECT_EQ(Number(5e-05).toString(), "0.00005");
}

// ---- enums ----

TEST(ModelEnums, ValueOfByMemberNameOnly)
{
    // valueOf matches only the enum member name "n16", not the wire text "16", which throws
    // ArgumentError.
    EXPECT_EQ(valueOf<YOXSessionBitDepthValueEnum>("n16"), YOXSessionBitDepthValueEnum::n16);
    EXPECT_THROW(valueOf<YOXSessionBitDepthValueEnum>("16"), tandrel::ArgumentError);
    // enumText gives the wire text with its spaces, and enumName gives the identifier.
    EXPECT_EQ(tandrel::enumText(YOXTrackAdjectiveValueEnum::bossaNova), "Bossa Nova");
    EXPECT_EQ(tandrel::enumName(YOXTrackAdjectiveValueEnum::bossaNova), "bossaNova");
}

// ---- reading: failures raise their own kinds ----

TEST(ModelReading, EntryPointRaisesReadErrorKeepingTheCause)
{
    try {
        // The bad action text fails as an argument error, and the entry point wraps it in
        // ReadError while keeping that cause kind.
        readObjectForm<YOXBusAction>(parse(R"({"operationType":"bus","action":"Set"})"));
        FAIL() << "read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.causeKind(), ModelErrorKind::argument);
    }
    try {
        // A null Json where an object is required is a type error.
        readObjectForm<YOXResponse>(Json());
        FAIL() << "read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.causeKind(), ModelErrorKind::type);
        EXPECT_NE(std::string(e.what()).find("Expected an object, got null"), std::string::npos);
    }
}

TEST(ModelReading, HostileInputIsRefusedCleanly)
{
    // Deep nesting in a free-form value.
    std::string deep = R"({"thoughts":"t","usage":)";
    // 100000 nested arrays; reading stops at the 64-level limit and reports it instead of
    // descending.
    for (int i = 0; i < 100000; ++i)
        deep += '[';
    for (int i = 0; i < 100000; ++i)
        deep += ']';
    deep += '}';
    auto read = tryReadObjectForm<YOXResponse>(Json::parse(deep));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("Nesting deeper than 64 levels"), std::string::npos);

    // A text past the cap.
    Json longText = {{"thoughts", std::string(kMaxTextBytes + 1, 'x')}};
    read = tryReadObjectForm<YOXResponse>(longText);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("Text longer than"), std::string::npos);

    // A list past the cap.
    Json many = {{"thoughts", "t"}, {"messages", Json::array()}};
    // The loop pushes kMaxListItems + 1 nulls, and the length error is what gets reported, not the
    // null items.
    for (std::size_t i = 0; i <= kMaxListItems; ++i)
        many["messages"].push_back(nullptr);
    read = tryReadObjectForm<YOXResponse>(many);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("List longer than"), std::string::npos);

    // Numbers JSON cannot carry as such.
    Json infinite = {{"trackUpdateAction", "volume"}, {"value", std::numeric_limits<double>::infinity()}};
    EXPECT_FALSE(tryReadObjectForm<YOXTrackVolume>(infinite));
}

// ---- dates ----

TEST(ModelDates, DateTextAndParsing)
{
    EXPECT_EQ((Date{2025, 3, 7}).toString(), "2025-03-07");
    // A full date-time text is accepted and only its date part is kept.
    EXPECT_EQ(Date::parse("2025-03-07T23:30:00Z").value(), (Date{2025, 3, 7}));
    EXPECT_EQ(Date::parse("2025-03-07").value(), (Date{2025, 3, 7}));
    EXPECT_LT((Date{2025, 3, 7}), (Date{2025, 4, 1}));
    // Slash-separated dates do not parse and give an empty result.
    EXPECT_FALSE(Date::parse("07/03/2025"));
}

// The models' DateTime and the entities' IsoDateTime write the same text (the models' own with a
// space between date and time), for any year the models read.
TEST(ModelDates, DateTimeTexts)
{
    // micros counts microseconds from the Unix epoch; text is the models' own form and iso the ISO
    // 8601 form.
    struct Row {
        std::int64_t micros;
        bool utc;
        const char* text;
        const char* iso;
    };
    for (const Row& row : {
             Row{0, true, "1970-01-01 00:00:00.000Z", "1970-01-01T00:00:00.000Z"},
             Row{1741350600123456, true, "2025-03-07 12:30:00.123456Z", "2025-03-07T12:30:00.123456Z"},
             Row{1741350600120000, false, "2025-03-07 12:30:00.120", "2025-03-07T12:30:00.120"},
             Row{-1, true, "1969-12-31 23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"},
             Row{-62135596800000000, true, "0001-01-01 00:00:00.000Z", "0001-01-01T00:00:00.000Z"},
         }) {
        SCOPED_TRACE(row.text);
        const DateTime time{row.micros, row.utc};
        EXPECT_EQ(time.toString(), row.text);
        // The models' ISO text is checked only for UTC rows, while IsoDateTime is checked for
        // every row.
        if (row.utc) {
            EXPECT_EQ(time.toIso8601(), row.iso);
        }
        EXPECT_EQ(tandrel::IsoDateTime::fromWallClock(std::chrono::microseconds(row.micros), row.utc).toIso8601(), row.iso);
    }
    // Years past 9999 print all their digits, and negative years keep their sign with four-digit
    // padding.
    EXPECT_EQ(DateTime::parse("100000-01-01T00:00:00Z").value().toIso8601(), "100000-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::parse("-0001-03-01T00:00:00Z").value().toIso8601(), "-0001-03-01T00:00:00.000Z");
    EXPECT_EQ(tandrel::IsoDateTime::parse("-0001-03-01T00:00:00Z").toIso8601(), "-0001-03-01T00:00:00.000Z");
}

TEST(ModelDates, DateTimeMustBeUtcToWrite)
{
    const auto user = readObjectForm<UserResponse>(
        parse(R"({"email":"e","id":"i","is_active":false,"created_at":"2025-03-07T23:30:00Z","updated_at":"2025-03-07T23:30:00Z"})"));
    auto builder = user.toBuilder();
    // lastLogin is set to a non-UTC time, so writing the object throws ArgumentError with the
    // message checked below.
    builder.set<&UserResponse::lastLogin>(DateTime{0, false});
    const auto local = builder.build();
    try {
        writeObjectForm(local);
        FAIL() << "written";
    } catch (const tandrel::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Must be in utc for serialization.");
    }
}

} // namespace
} // namespace tandrel::api
