// The per-turn session state within its size: long lists cut fairly, with their totals and a note.

#include "agents/memory/SessionStateBound.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;

// Tests boundSessionState, which trims a session update payload to kSessionStateMaxBytes.
// payloadOf builds payloads with chosen numbers of tracks, clips and markers whose ids count up
// from zero, so the tests can check which entries survive. A payload that fits is left exactly as
// it was, with no sessionStateCut key in its JSON. An oversized one gets a sessionStateCut object
// with a note and a total and a shown count for each list that was cut. Lists that are not cut
// stay whole and have no entry in that object.
SessionUpdatePayload payloadOf(std::size_t tracks, std::size_t clips, std::size_t markers)
{
    SessionUpdatePayload payload;
    payload.sessionId = "rt-1";
    auto& state = payload.fullSessionState;
    state.name = "Big Song";
    for (std::size_t i = 0; i < tracks; ++i) {
        Track track;
        track.id = "t" + std::to_string(i);
        track.name = "Track " + std::to_string(i);
        state.tracks.push_back(track);
    }
    for (std::size_t i = 0; i < clips; ++i) {
        Clip clip;
        clip.clipId = "c" + std::to_string(i);
        clip.clipFullName = "Take " + std::to_string(i);
        clip.clipRootName = "Take";
        state.clips.push_back(clip);
    }
    for (std::size_t i = 0; i < markers; ++i) {
        Marker marker;
        marker.id = static_cast<std::int64_t>(i);
        marker.name = "Verse " + std::to_string(i);
        state.markers.push_back(marker);
    }
    return payload;
}

TEST(SessionStateBound, APayloadThatFitsIsLeftAsItIs)
{
    auto payload = payloadOf(3, 6, 2);
    // A full copy taken before bounding, so equality afterwards shows that not one field was
    // touched.
    const auto before = payload;
    boundSessionState(payload);
    EXPECT_EQ(payload, before);
    EXPECT_FALSE(payload.toJson().contains("sessionStateCut"));
}

TEST(SessionStateBound, LongListsAreCutToFitWithTheirTotalsAndANote)
{
    struct Case {
        std::size_t tracks, clips, markers;
    };
    // The cases cover one huge list beside small ones, three large lists together, a single huge
    // track list with the other lists empty, and a huge marker list.
    for (const Case c : {Case{40, 10000, 5}, Case{2000, 10000, 3000}, Case{5000, 0, 0}, Case{10, 10, 20000}}) {
        SCOPED_TRACE(std::to_string(c.tracks) + "/" + std::to_string(c.clips) + "/" + std::to_string(c.markers));
        auto payload = payloadOf(c.tracks, c.clips, c.markers);
        boundSessionState(payload);
        const std::string text = payload.toJsonText();
        EXPECT_LE(text.size(), kSessionStateMaxBytes);
        // The bounded size is measured on toJsonText, so that text must be exactly the dump of
        // toJson for the limit to hold for either form.
        EXPECT_EQ(text, json::dumpSafe(payload.toJson()));

        ASSERT_TRUE(payload.sessionStateCut.has_value());
        const Json& cut = *payload.sessionStateCut;
        EXPECT_NE(cut.at("note").get<std::string>().find("too large to list whole"), std::string::npos);
        const auto& state = payload.fullSessionState;
        // A list with no entry in the cut object must be whole. A list with an entry must report
        // its true total, report shown as the entries left, and have lost at least one entry.
        const auto check = [&](const char* name, std::size_t total, std::size_t shown) {
            if (!cut.contains(name)) {
                EXPECT_EQ(shown, total) << name; // whole
                return;
            }
            EXPECT_EQ(cut[name].at("total"), total) << name;
            EXPECT_EQ(cut[name].at("shown"), shown) << name;
            EXPECT_LT(shown, total) << name;
        };
        check("tracks", c.tracks, state.tracks.size());
        check("clips", c.clips, state.clips.size());
        check("markers", c.markers, state.markers.size());
        // The first entries are kept, in order.
        if (!state.clips.empty()) {
            EXPECT_EQ(state.clips.front().clipId, "c0");
        }
        // The room is used: well over half of it carries entries.
        EXPECT_GT(text.size(), kSessionStateMaxBytes / 2);
    }
}

TEST(SessionStateBound, ASmallListBesideAHugeOneStaysWhole)
{
    // Twelve tracks and four markers beside ten thousand clips: only the clip list is large enough
    // to be cut.
    auto payload = payloadOf(12, 10000, 4);
    boundSessionState(payload);
    EXPECT_EQ(payload.fullSessionState.tracks.size(), 12u);
    EXPECT_EQ(payload.fullSessionState.markers.size(), 4u);
    ASSERT_TRUE(payload.sessionStateCut.has_value());
    EXPECT_FALSE(payload.sessionStateCut->contains("tracks"));
    EXPECT_TRUE(payload.sessionStateCut->contains("clips"));
}

} // namespace
} // namespace tandrel::test
