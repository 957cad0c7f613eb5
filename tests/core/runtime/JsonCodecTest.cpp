/*
 * Tests the record codec. A type lists its members in a static jsonFields tuple of field(name,
 * member pointer, rule), and an enum gives its table through enumTable. recordToJson and
 * recordFromJson use these lists to write and read. Reading is strict: a missing member, a wrongly
 * typed member, or an integer out of the target type's range raises a FormatError that names the
 * member. Field rules decide what happens when a member is absent or null. The readers require,
 * valueOr and optional, and the text helpers dumpSafe and tryParse, are covered too.
 */
#include "core/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

enum class Colour { red, darkGreen };
// The Colour parameter only selects this overload. Each entry gives value, name and an optional
// display text; darkGreen has no text, so its text falls back to its name.
constexpr auto enumTable(Colour)
{
    return std::array{EnumEntry<Colour>{Colour::red, "red", "Red"}, EnumEntry<Colour>{Colour::darkGreen, "darkGreen"}};
}

struct Inner {
    int count = 0;
    bool operator==(const Inner&) const = default;
    static constexpr auto jsonFields() { return std::tuple{field("count", &Inner::count)}; }
};

struct Sample {
    std::string name;
    std::int64_t size = 0;
    std::optional<double> gain;
    std::optional<std::string> note;
    Colour colour = Colour::red;
    std::vector<Inner> inner;
    bool flag = true;
    bool operator==(const Sample&) const = default;
    static constexpr auto jsonFields()
    {
        // The order here sets the order of written keys. "note" is OmitIfAbsent, so an empty value
        // is left out, while "gain" has no rule and is written as null. "inner" and "flag" are
        // Defaulted, so a missing or null value keeps the member's initialiser.
        return std::tuple{
            field("name", &Sample::name),
            field("size", &Sample::size),
            field("gain", &Sample::gain),
            field("note", &Sample::note, FieldRule::OmitIfAbsent),
            field("colour", &Sample::colour),
            field("inner", &Sample::inner, FieldRule::Defaulted),
            field("flag", &Sample::flag, FieldRule::Defaulted),
        };
    }
};

} // namespace

TEST(EnumTable, NamesTextsAndLookups)
{
    EXPECT_EQ(enumName(Colour::darkGreen), "darkGreen");
    EXPECT_EQ(enumText(Colour::red), "Red");
    EXPECT_EQ(enumText(Colour::darkGreen), "darkGreen") << "text falls back to the name";
    EXPECT_EQ(enumFromText<Colour>("Red"), Colour::red);
    EXPECT_EQ(enumFromName<Colour>("red"), Colour::red);
    // enumFromName matches names only, so the display text "Red" finds nothing there.
    EXPECT_FALSE(enumFromName<Colour>("Red").has_value());
    EXPECT_EQ(enumValues<Colour>(), (std::vector<Colour>{Colour::red, Colour::darkGreen}));
    EXPECT_EQ(enumIndex(Colour::darkGreen), 1u);
}

TEST(JsonRecord, WritesMembersInDeclaredOrderAndReadsThemBack)
{
    Sample s{"kick", 42, std::nullopt, std::nullopt, Colour::darkGreen, {{1}, {2}}, false};
    const Json j = recordToJson(s);
    // The empty "gain" is written as null, while the empty "note" is absent altogether.
    EXPECT_EQ(j.dump(), R"({"name":"kick","size":42,"gain":null,"colour":"darkGreen","inner":[{"count":1},{"count":2}],"flag":false})");
    EXPECT_EQ(recordFromJson<Sample>(j), s);

    s.note = "n";
    EXPECT_EQ(recordToJson(s)["note"], "n");
}

TEST(JsonRecord, StrictReadingFailsWithTheMemberNamed)
{
    struct Case {
        const char* json;
        const char* messagePart;
    };
    // Each case breaks one rule: a missing name, a fractional size, a string size, a size past
    // int64, an unknown enum name, a string for a real, a bool inside a nested record, and an
    // array where an object is required.
    const Case cases[] = {
        {R"({"size":1,"colour":"red"})", "\"name\""},
        {R"({"name":"a","size":1.5,"colour":"red"})", "\"size\""},
        {R"({"name":"a","size":"1","colour":"red"})", "\"size\""},
        {R"({"name":"a","size":99999999999999999999,"colour":"red"})", "\"size\""},
        {R"({"name":"a","size":1,"colour":"blue"})", "\"colour\""},
        {R"({"name":"a","size":1,"colour":"red","gain":"loud"})", "\"gain\""},
        {R"({"name":"a","size":1,"colour":"red","inner":[{"count":true}]})", "\"count\""},
        {R"([1,2])", "object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            recordFromJson<Sample>(Json::parse(c.json));
            ADD_FAILURE() << "expected a FormatError";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
    }
}

TEST(JsonRecord, DefaultsAndNullsFollowTheFieldRule)
{
    // "inner" is missing and "flag" is null; both are Defaulted and keep their initialisers. The
    // size -3 fits the signed 64-bit member.
    const auto s = recordFromJson<Sample>(Json::parse(R"({"name":"a","size":-3,"gain":2,"colour":"red","flag":null})"));
    EXPECT_EQ(s.gain, 2.0) << "a real member accepts an integer";
    EXPECT_TRUE(s.flag) << "null keeps the default";
    EXPECT_TRUE(s.inner.empty());
}

TEST(JsonReaders, IntegerRangeIsTheTargetTypes)
{
    const Json j = Json::parse(R"({"big":3000000000,"neg":-1,"ok":7})");
    // 3000000000 exceeds the int32 maximum of 2147483647 but fits uint32, while -1 fits no
    // unsigned type.
    EXPECT_THROW(json::require<std::int32_t>(j, "big"), FormatError);
    EXPECT_THROW(json::require<std::uint32_t>(j, "neg"), FormatError);
    EXPECT_EQ(json::require<std::uint32_t>(j, "big"), 3000000000u);
    EXPECT_EQ(json::valueOr<int>(j, "missing", 5), 5);
    EXPECT_FALSE(json::optional<int>(j, "missing").has_value());
    // Asking an array, rather than an object, for a member is a FormatError.
    EXPECT_THROW(json::require<int>(Json::parse("[]"), "ok"), FormatError);
}

TEST(JsonText, DumpNeverThrowsOnInvalidUtf8AndParseRaisesFormatError)
{
    // The string holds a byte that is not valid UTF-8; dumpSafe must still return without
    // throwing.
    Json j = std::string("a\xff" "b");
    EXPECT_NO_THROW(json::dumpSafe(j));
    EXPECT_THROW(json::parse("{nope"), FormatError);
    EXPECT_FALSE(json::tryParse("{nope").has_value());
    EXPECT_EQ(json::tryParse("[1]")->size(), 1u);
}
