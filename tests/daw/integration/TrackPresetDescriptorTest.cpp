/*
 * Checks that TrackPresetDescriptor writes soundSubtype to JSON whenever it holds a value, even an
 * empty string, and omits it for nullopt. fromJson reads each form back to an equal descriptor, so
 * an absent key stays nullopt rather than becoming empty.
 */
#include "daw/integration/TrackPresetDescriptor.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(TrackPresetDescriptorTest, WritesSubtypeOnlyWhenPresent)
{
    struct Case {
        std::optional<std::string> subtype;
        std::string json;
    };
    const Case cases[] = {
        {"soft", R"({"sound":"Female Vocal","soundSubtype":"soft","adjective":"warmer"})"},
        {"", R"({"sound":"Female Vocal","soundSubtype":"","adjective":"warmer"})"},
        {std::nullopt, R"({"sound":"Female Vocal","adjective":"warmer"})"},
    };
    for (const auto& c : cases) {
        // Designated initializers must follow the fields' declaration order: sound, soundSubtype,
        // adjective.
        const TrackPresetDescriptor descriptor{.sound = "Female Vocal", .soundSubtype = c.subtype, .adjective = "warmer"};
        EXPECT_EQ(descriptor.toJson().dump(), c.json);
        EXPECT_EQ(TrackPresetDescriptor::fromJson(Json::parse(c.json)), descriptor);
    }
}

} // namespace
} // namespace tandrel
