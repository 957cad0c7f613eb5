/*
 * Checks a stored reply fixture that holds one operation of each kind: it must read and write back
 * byte for byte, cover every operation and track-update alternative, and give fixed list-form and
 * text-form strings. fixtureText loads the file from the directory named by TANDREL_API_FIXTURES.
 */
#include "api/models/ServerCommandModels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tandrel::api {
namespace {

// Reads the whole fixture into a string; if the file cannot be opened the result is empty, which
// the tests then catch with an assertion.
std::string fixtureText(const std::string& name)
{
    std::ifstream in(std::string(TANDREL_API_FIXTURES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A reply holding one operation of each kind and every track-update kind, written canonically:
// read and written back, it is the same text byte for byte.
TEST(FixtureReply, EveryKindReadsAndWritesBackUnchanged)
{
    const std::string text = fixtureText("reply-every-kind.json");
    // Guards against a missing fixture, which would otherwise compare two empty texts.
    ASSERT_FALSE(text.empty());
    const auto reply = readObjectForm<YOXResponse>(Json::parse(text));
    // The fixture must be two-space indented and end with one newline, because dump(2) adds no
    // final newline.
    EXPECT_EQ(writeObjectForm(reply).dump(2) + "\n", text);

    std::set<std::size_t> kinds;
    std::set<std::size_t> trackUpdates;
    for (const auto& operation : reply.context.operations) {
        // Each operation must hold exactly one alternative, so firstIndex names its kind.
        EXPECT_EQ(operation.anyOf.heldCount(), 1u);
        kinds.insert(operation.anyOf.firstIndex());
        // Only track operations (alternative 1) that carry an updateType add to the set of
        // track-update kinds.
        if (const auto& track = operation.anyOf.get<1>(); track && track->updateType)
            trackUpdates.insert(track->updateType->anyOf.firstIndex());
    }
    // All five operation alternatives, indices 0 to 4, must appear at least once.
    EXPECT_EQ(kinds, (std::set<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(trackUpdates.size(), 11u);
    // Writing and reading back must also give an equal value, not only equal text.
    EXPECT_EQ(reply, readObjectForm<YOXResponse>(writeObjectForm(reply)));
}

TEST(FixtureReply, OperationsWriteTheirListFormsWithWireTexts)
{
    const auto reply = readObjectForm<YOXResponse>(Json::parse(fixtureText("reply-every-kind.json")));
    const auto& ops = reply.context.operations;
    // In the list form each object becomes alternating key and value entries, nested objects
    // included, and enum fields appear as their wire texts such as "AIFF" and "48000".
    EXPECT_EQ(writeListForm(ops.at(0)).dump(),
              R"(["operationType","session","action","update","name","Song","audioFormat",["updateAction","audioFormat","value","AIFF"],)"
              R"("bitDepth",["updateAction","bitDepth","value","24"],"sampleRate",["updateAction","sampleRate","value","48000"],)"
              R"("updateType",["updateAction","tempo","value",120.5,"absolute",true,"start",["bar",5,"beat",1],"end",null]])");
    EXPECT_EQ(writeListForm(ops.at(13)).dump(),
              R"(["operationType","track","action","remove","name","Old","type","AUXInput","format","Mono","timebase","Samples"])");
    EXPECT_EQ(writeListForm(ops.at(16)).dump(),
              R"(["operationType","clickTrack","action","update","name","Click","updateType",["name","Marimba"]])");
    // The text form spells this name "marimba", while the list form above writes "Marimba".
    EXPECT_NE(ops.at(16).toString().find("name=marimba,"), std::string::npos);
    // The messages' text form is what the speech model reads.
    ASSERT_TRUE(reply.messages);
    EXPECT_EQ(textForm(*reply.messages), "[Message {\n  role=user,\n  content=do it,\n}, Message {\n  role=assistant,\n  content=Done,\n}]");
}

} // namespace
} // namespace tandrel::api
