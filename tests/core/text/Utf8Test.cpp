/*
 * Table-driven checks that replaceInvalidUtf8 replaces each broken byte with its own replacement
 * sequence and keeps well-formed text as it is. They also check that isValidUtf8 agrees with it:
 * input is valid exactly when replacement leaves it unchanged, and every output is valid.
 */
#include "core/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel {
namespace {

const std::string replacement = "\xEF\xBF\xBD";

TEST(Utf8Test, BrokenBytesAreReplacedOneByOne)
{
    const struct {
        std::string name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"well-formed", "é ü 😀 \xE2\x82\xAC", "é ü 😀 \xE2\x82\xAC"},
        {"stray bytes", "done \xFF\xFE", "done " + replacement + replacement},
        {"continuation alone", "a\x80z", "a" + replacement + "z"},
        {"cut at the end", "a\xE2\x82", "a" + replacement + replacement},
        {"overlong slash", "\xC0\xAF", replacement + replacement},
        {"overlong three bytes", "\xE0\x80\xAF", replacement + replacement + replacement},
        {"surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"past U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"lead then ASCII", "\xC3(", replacement + "("},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceInvalidUtf8(c.text), c.expected) << c.name;
        // A case whose expected text equals its input is a valid case. Any case that needs
        // replacing must be reported invalid.
        EXPECT_EQ(isValidUtf8(c.text), c.text == c.expected) << c.name;
        EXPECT_TRUE(isValidUtf8(replaceInvalidUtf8(c.text))) << c.name;
    }
}

} // namespace
} // namespace tandrel
