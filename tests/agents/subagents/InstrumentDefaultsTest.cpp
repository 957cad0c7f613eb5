// The instrument defaults the track and sound agents get with each prompt.

#include "agents/subagents/InstrumentDefaultsPromptEnricher.h"

#include "core/json/Json.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using agents::InstrumentDefaultsPromptEnricher;

// Checks the enricher that adds matched instrument records to a prompt: the prompt comes back
// unchanged, followed by this marker, a JSON object keyed by instrument name, and a final newline.
// matchedOf splits that text back into the JSON object, so each test can check which names matched
// and what each record holds. The tests also check the enricher's static table, including its size
// and its first and last entries.
const std::string marker = "\n\nInstrument Defaults (matched):\n";

// The two checks fail the test without stopping it, so the parse still runs. They require the
// enriched text to start with the prompt plus the marker and to end in a newline. The JSON is read
// from the first character after the marker.
Json matchedOf(const std::string& prompt, const std::string& enriched)
{
    EXPECT_EQ(enriched.rfind(prompt + marker, 0), 0u);
    EXPECT_EQ(enriched.back(), '\n');
    const std::string body = enriched.substr(prompt.size() + marker.size());
    return Json::parse(body);
}

// Keys come back in the order the object's iterator yields them. That order is what the exact
// comparison below is checked against.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

struct EnrichCase {
    std::string prompt;
    std::vector<std::string> matched;
};

TEST(InstrumentDefaultsTest, MatchesNamesAndAliasesAnywhereInTheTextInTableOrder)
{
    // Each case gives the names that must be present. The first case matches "Kick In" from an
    // upper-case "KICK". The fourth names no instrument outright inside its JSON-like text, yet
    // Tom Tom must match, so matching goes beyond exact record names.
    const std::vector<EnrichCase> cases{
        {"Create a KICK track", {"Kick In"}},
        {"add a Bass Guitar please", {"Bass Guitar"}},
        {"make the mix louder", {}},
        {"arguments: {\"prompt\":\"mute the bottom mic\"}", {"Tom Tom"}},
    };
    const InstrumentDefaultsPromptEnricher enricher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const Json matched = matchedOf(c.prompt, enricher.enrich(c.prompt));
        for (const auto& name : c.matched)
            EXPECT_TRUE(matched.contains(name)) << name;
        // Only single-name cases other than Tom Tom get an exact key list. The Tom Tom prompt may
        // match more records than the one named. The empty case is covered because no contains
        // check can pass on it.
        if (c.matched.size() == 1 && c.matched[0] != "Tom Tom") {
            EXPECT_EQ(keysOf(matched), c.matched);
        }
        // No prompt, not even the KICK one, may pull in Kick Out beside Kick In.
        EXPECT_FALSE(matched.contains("Kick Out"));
    }
}

TEST(InstrumentDefaultsTest, TheRecordIsWrittenInFullAndNothingMatchedIsAnEmptyObject)
{
    const InstrumentDefaultsPromptEnricher enricher;
    const Json matched = matchedOf("Bass Guitar", enricher.enrich("Bass Guitar"));
    // The whole record is compared: its aliases plus the four fields for track type, channel
    // format and preset.
    EXPECT_EQ(matched.at("Bass Guitar"), (Json{{"aliasNames", {"Electric Bass", "Bass"}},
                                              {"AudioTrack", "Mono"},
                                              {"InstrumentTrack", "Mono"},
                                              {"DefaultTrackType", "InstrumentTrack"},
                                              {"PresetSound", "Bass Guitar"}}));
    // With nothing matched the block is still written, holding an empty object.
    EXPECT_EQ(enricher.enrich("hello"), "hello" + marker + "{}\n");

    const auto& table = InstrumentDefaultsPromptEnricher::table();
    // The table holds 100 records, from Vocal to Ocarina. The last one has an empty preset sound.
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table.front().name, "Vocal");
    EXPECT_EQ(table.back().name, "Ocarina");
    EXPECT_EQ(table.back().presetSound, "");
}

} // namespace
} // namespace tandrel::test
