#include "api/models/SerializerRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tandrel::api {
namespace {

TEST(SerializerRegistry, HoldsEveryModelAndEnumOnceByWireName)
{
    const auto& serializers = modelSerializers();
    EXPECT_EQ(serializers.size(), 97u);
    std::set<std::string_view> names;
    for (const auto& serializer : serializers)
        names.insert(serializer.wireName);
    EXPECT_EQ(names.size(), serializers.size());
    EXPECT_EQ(serializers.front().wireName, "HTTPValidationError");
    EXPECT_EQ(serializers.back().wireName, "ValidationErrorLocInner");
    EXPECT_EQ(findModelSerializer("Nope"), nullptr);
}

TEST(SerializerRegistry, ReachesModelsAndEnumsByWireName)
{
    const auto* type = findModelSerializer("YOXTrackType");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isEnum);
    EXPECT_EQ(type->objectForm(Json("aUXInput")).value(), Json("AUXInput"));
    EXPECT_EQ(type->textForm(Json("AUXInput")).value(), "aUXInput");
    EXPECT_FALSE(type->objectForm(Json("auxinput")));

    const auto* bus = findModelSerializer("YOXBusAction");
    ASSERT_NE(bus, nullptr);
    EXPECT_FALSE(bus->isEnum);
    const auto list = bus->listForm(Json::parse(R"({"operationType":"bus","action":"remove","numberBus":1})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value().dump(), R"(["operationType","bus","action","remove","numberBus",1])");
}

} // namespace
} // namespace tandrel::api
