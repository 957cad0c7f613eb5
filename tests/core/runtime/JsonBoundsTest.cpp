/*
 * Tests the size and nesting limits applied to JSON text. checkBounds counts bracket depth against
 * a given maxDepth. parse rejects texts over the limits with a FormatError, and tryParse returns
 * no value for them. The default limits appear in the error texts as 64 levels and 16777216 bytes.
 */
#include "core/errors/AppError.h"
#include "core/json/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

std::string nested(std::size_t depth, char open = '[', char close = ']')
{
    // For depth 3 this gives "[[[]]]": six characters and three levels.
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonBoundsTest, NestingIsCountedOutsideTexts)
{
    // Brackets inside strings must not add depth, including those after an escaped quote or an
    // escaped backslash; mixed objects and arrays count level by level.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {R"([[1]])", true},
        {R"([[[1]]])", false},
        {R"({"a":{"b":[]}})", false},
        {R"(["[[[[", "\"[[[["])", true},
        {R"([{"k\\":"[[["}])", true},
        {R"([{}, {}, [], [1]])", true},
    };
    for (const auto& c : cases) {
        if (c.accepted)
            EXPECT_NO_THROW(json::checkBounds(c.text, {.maxDepth = 2}, "GET /x")) << c.text;
        else
            EXPECT_THROW(json::checkBounds(c.text, {.maxDepth = 2}, "GET /x"), FormatError) << c.text;
    }
}

TEST(JsonBoundsTest, DeepOrLargeTextsAreClearErrorsBeforeParsing)
{
    const struct {
        std::string name;
        std::string text;
        std::string errorPiece;
    } cases[] = {
        {"ten thousand arrays", nested(10'000), "nests deeper than 64 levels"},
        {"a million arrays", nested(1'000'000), "nests deeper than 64 levels"},
        {"a million objects, unclosed", R"({"a":)" + std::string(1'000'000, '{'), "nests deeper than 64 levels"},
        {"past the size", "\"" + std::string(16 * 1024 * 1024, 'x') + "\"", "is larger than 16777216 bytes"},
    };
    // Each case must fail in parse with the expected phrase and give nothing from tryParse. The
    // unclosed million braces show depth is judged without the text being complete.
    for (const auto& c : cases) {
        try {
            json::parse(c.text);
            ADD_FAILURE() << c.name << " parsed";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.errorPiece), std::string::npos) << c.name << ": " << error.what();
        }
        EXPECT_FALSE(json::tryParse(c.text)) << c.name;
    }
}

TEST(JsonBoundsTest, TextsWithinTheBoundsParse)
{
    // Sixty-four levels pass under the defaults, matching the "deeper than 64" message.
    EXPECT_EQ(json::parse(nested(64)).dump(), nested(64));
    // nested(3) is six bytes and three levels deep, so maxBytes 6 and maxDepth 3 are exact limits;
    // the next two lines go one under each and fail.
    EXPECT_EQ(json::tryParse(nested(3), {.maxBytes = 6, .maxDepth = 3})->dump(), nested(3));
    EXPECT_FALSE(json::tryParse(nested(3), {.maxBytes = 5, .maxDepth = 3}));
    EXPECT_FALSE(json::tryParse(nested(3), {.maxBytes = 6, .maxDepth = 2}));
}

} // namespace
} // namespace tandrel
