/*
 * Checks two readers of script output: parseTempo must take the whole text as one finite number
 * and throw FormatError for anything else, and parseInsertSlot must find one slot letter, in
 * either case, between optional blanks and line ends, giving no slot for anything else.
 */
#include "protools/facade/ScriptOutput.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tandrel {
namespace {

TEST(ScriptOutputTest, TempoIsTheWholeTextAsAFiniteNumber)
{
    EXPECT_EQ(parseTempo("120"), 120.0);
    EXPECT_EQ(parseTempo("98.5"), 98.5);
    for (const std::string text : {"", " 120", "120 bpm", "nan", "inf", "1e400", "0x10", "\xFF"})
        EXPECT_THROW(parseTempo(text), FormatError) << text;
}

TEST(ScriptOutputTest, InsertSlotIsOneLetterWithBlanksAround)
{
    const struct {
        std::string output;
        std::optional<Insert> slot;
    } cases[] = {
        {"a", Insert::A}, {"J\n", Insert::J}, {"  c \r\n", Insert::C}, {"k", std::nullopt},
        {"", std::nullopt}, {" \n", std::nullopt}, {"a b", std::nullopt}, {std::string("A\0", 2), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInsertSlot(c.output), c.slot) << c.output;
}

} // namespace
} // namespace tandrel
