#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "core/json/JsonDocumentReader.h"
#include "core/json/JsonEquality.h"
#include "core/json/JsonMembers.h"
#include "core/json/KeyedHash.h"
#include "support/json/CollidingKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// {"k0":0,"k1":1,...}: `count` members; those whose index is in `repeated` are written again at
// the end with the value -index.
std::string manyMembers(std::size_t count, const std::vector<std::size_t>& repeated = {})
{
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    for (const std::size_t i : repeated)
        text += ",\"k" + std::to_string(i) + "\":-" + std::to_string(i);
    return text + "}";
}

TEST(JsonManyMembersTest, ReadsAsTheStockParserDoes)
{
    // Small objects look for repeated keys by a scan, large ones through a hash: both keep a
    // repeated key at its first place with its last value, and every other member in order.
    const std::vector<std::string> texts = {
        R"({})",
        R"({"a":1,"b":[{"c":{}},[],"x\u00e9\n"],"a":{"d":null},"e":true,"a":-0.5})",
        R"([{"z":1,"y":2,"z":3},{"":1,"":2}])",
        manyMembers(32, {0, 5}),
        manyMembers(33, {0, 32}),
        manyMembers(500, {499, 0, 250, 0}),
        R"({"outer":)" + manyMembers(100, {7}) + R"(,"list":[)" + manyMembers(40, {39}) + "]}",
    };
    for (const auto& text : texts) {
        const Json stock = Json::parse(text);
        const Json ours = json::parse(text);
        EXPECT_EQ(ours.dump(), stock.dump()) << text.substr(0, 80);
        EXPECT_EQ(json::tryParse(text)->dump(), stock.dump()) << text.substr(0, 80);
    }
}

TEST(JsonManyMembersTest, TwoHundredThousandMembersAreRead)
{
    const std::size_t count = 200'000;
    const std::string text = manyMembers(count, {123'456});
    const Json document = json::parse(text);
    ASSERT_EQ(document.size(), count);
    const auto& members = document.get_ref<const Json::object_t&>();
    EXPECT_EQ(members.begin()->first, "k0");
    EXPECT_EQ(members.rbegin()->first, "k199999");
    EXPECT_EQ(std::next(members.begin(), 123'456)->second, -123'456);
    EXPECT_EQ(json::tryParse(text)->size(), count);

    // What readers then do with such a document stays linear too: compare it in another
    // order, and write a map of it back.
    Json reversed = Json::object();
    auto& entries = static_cast<Json::object_t::Container&>(reversed.get_ref<Json::object_t&>());
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        entries.emplace_back(it->first, it->second);
    EXPECT_TRUE(json::deepEquals(document, reversed));
    entries.front().second = 1;
    EXPECT_FALSE(json::deepEquals(document, reversed));
    using MapCodec = JsonCodec<std::map<std::string, Json>>;
    EXPECT_EQ(MapCodec::write(MapCodec::read(document, "document")).size(), count);
}

TEST(JsonManyMembersTest, TheKeyedHashIsSipHash)
{
    // The reference values: key 00..0f, messages 00..(n-1).
    const std::uint64_t k0 = 0x0706050403020100ULL;
    const std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
    std::string message;
    for (char c = 0; c < 15; ++c)
        message.push_back(c);
    EXPECT_EQ(json::sipHash24(k0, k1, ""), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(json::sipHash24(k0, k1, message), 0xa129ca6149be45e5ULL);
    EXPECT_EQ(json::keyedHash(message), json::keyedHash(message));
    EXPECT_NE(json::keyedHash(message), json::sipHash24(k0, k1, message));
}

TEST(JsonManyMembersTest, KeysChosenToShareOneStandardHashAreReadAsOthersAre)
{
    // Under the standard string hash every one of these keys lands in one slot, and each lookup
    // walked all earlier ones: a 9.5 MB document of them took twenty seconds to read.
    const std::size_t count = 65'536;
    const auto keys = test::keysSharingOneStandardHash(count);
    if (!keys)
        GTEST_SKIP() << "this standard library hashes strings otherwise; the keys cannot be made";
    ASSERT_EQ(keys->size(), count);

    // The reader's table has two slots a member; under its hash the keys spread as random ones do.
    const std::size_t mask = std::bit_ceil(2 * count) - 1;
    std::vector<std::uint32_t> load(mask + 1, 0);
    std::uint32_t fullest = 0;
    for (const auto& key : *keys)
        fullest = std::max(fullest, ++load[json::keyedHash(key) & mask]);
    EXPECT_LE(fullest, 12u);

    std::string text = test::objectOfKeys(*keys);
    text.back() = ',';
    text += test::jsonString((*keys)[7]) + ":-7}";
    const Json document = json::parse(text);
    ASSERT_EQ(document.size(), count);
    const auto& members = document.get_ref<const Json::object_t&>();
    EXPECT_EQ(members.begin()->first, keys->front());
    EXPECT_EQ(members.rbegin()->first, keys->back());
    EXPECT_EQ(std::next(members.begin(), 7)->second, -7);
    EXPECT_EQ(std::next(members.begin(), 8)->second, 8);
}

// What assigning the members one by one gives: the object built from them must be the same.
Json assignedOneByOne(const std::vector<json::Member>& members)
{
    Json object = Json::object();
    for (const auto& [key, value] : members)
        object[key] = value;
    return object;
}

std::vector<json::Member> membersOfKeys(const std::vector<std::string>& keys, std::size_t rounds)
{
    std::vector<json::Member> members;
    for (std::size_t round = 0; round < rounds; ++round)
        for (std::size_t i = round; i < keys.size(); i += round + 1)
            members.emplace_back(keys[i], Json::array({round, i}));
    return members;
}

TEST(JsonManyMembersTest, AnObjectOfGatheredMembersIsTheOneAssignmentBuilds)
{
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < 3000; ++i)
        keys.push_back("k" + std::to_string(i));
    const std::vector<std::vector<json::Member>> cases = {
        {},
        {{"a", 1}, {"b", 2}, {"a", 3}, {"", 4}, {"", 5}},
        membersOfKeys(std::vector<std::string>(keys.begin(), keys.begin() + 20), 3), // scanned
        membersOfKeys(std::vector<std::string>(keys.begin(), keys.begin() + 33), 1), // hashed, all distinct
        membersOfKeys(keys, 4),
    };
    for (const auto& members : cases) {
        auto gathered = members;
        EXPECT_EQ(json::objectOfMembers(gathered).dump(), assignedOneByOne(members).dump()) << members.size();
    }

    // Keys chosen to share one standard hash: still every key at its first place, its last value.
    if (const auto colliding = test::keysSharingOneStandardHash(4096)) {
        auto members = membersOfKeys(*colliding, 3);
        const Json expected = assignedOneByOne(members);
        EXPECT_EQ(json::objectOfMembers(members).dump(), expected.dump());
    }
}

TEST(JsonManyMembersTest, FailuresSayWhy)
{
    using Failure = json::DocumentRead::Failure;
    const struct {
        std::string text;
        Failure failure;
        std::string problemPiece;
    } cases[] = {
        {manyMembers(1000).substr(0, manyMembers(1000).size() - 1), Failure::notJson, "unexpected end of input"},
        {manyMembers(1000) + " x", Failure::notJson, "expected end of input"},
        {"{\"a\":\"\xff\"}", Failure::notJson, "invalid string"},
        {"[[[[1]]]]", Failure::tooDeep, ""},
        {R"({"a":{"b":{"c":{}}}})", Failure::tooDeep, ""},
        {"[[[1]]]", Failure::none, ""},
    };
    for (const auto& c : cases) {
        const auto read = json::readDocument(c.text, 3);
        EXPECT_EQ(read.failure, c.failure) << c.text.substr(0, 40);
        EXPECT_NE(read.problem.find(c.problemPiece), std::string::npos) << read.problem;
        if (c.failure != Failure::none)
            EXPECT_TRUE(read.value.is_null());
    }
    EXPECT_THROW(json::parse(manyMembers(1000) + ","), FormatError);
}

} // namespace
} // namespace tandrel
