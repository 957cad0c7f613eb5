/*
 * Tests json::deepEquals, which compares values as data. Object members compare regardless of
 * order, arrays compare in order, and numbers compare by value across integer and real types. Each
 * case is checked both ways round.
 */
#include "core/json/JsonEquality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace tandrel;

TEST(JsonDeepEquals, ComparesValuesAsData)
{
    struct Case {
        Json a, b;
        bool equal;
    };
    // 2^53 + 1 has no exact double, so the cast changes its value and the pair must compare
    // unequal.
    const std::int64_t big = (std::int64_t{1} << 53) + 1; // the next double is 2^53 + 2
    // The cases also cover the uint64 maximum against 2^64 held as a double, NaN against NaN, and
    // a string against a number.
    const std::vector<Case> cases = {
        {Json::parse(R"({"a":1,"b":[1,{"c":true}]})"), Json::parse(R"({"b":[1,{"c":true}],"a":1})"), true},
        {Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":null})"), false},
        {Json::parse("[1,2]"), Json::parse("[2,1]"), false},
        {Json(3), Json(3.0), true},
        {Json(3), Json(3.5), false},
        {Json(std::uint64_t{7}), Json(std::int64_t{7}), true},
        {Json(big), Json(static_cast<double>(big)), false},
        {Json(std::numeric_limits<std::uint64_t>::max()), Json(18446744073709551616.0), false},
        {Json(std::nan("")), Json(std::nan("")), true},
        {Json("1"), Json(1), false},
        {Json(nullptr), Json(false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::dumpSafe(c.a) + " vs " + json::dumpSafe(c.b));
        EXPECT_EQ(json::deepEquals(c.a, c.b), c.equal);
        EXPECT_EQ(json::deepEquals(c.b, c.a), c.equal);
    }
}
