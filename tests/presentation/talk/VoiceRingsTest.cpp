/*
 * Checks the talk-screen rules without any window. They cover the morph state chosen from the
 * orchestrator state and the microphone mute, the ring colours, the layout targets for a given
 * size, the ring diameters, and when the pulse is on. Each table row runs through the same chain,
 * so a row's colours and targets come from the state computed in that row.
 */
#include "presentation/talk/MorphState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tandrel;
using agents::OrchestratorAgentState;

namespace {

TEST(VoiceRingRules, MorphStateColoursAndTargets)
{
    const auto& colors = appTheme().colors;
    const QColor gold = colors.voicePrimary;
    const QColor white = colors.voiceSecondary;
    struct Row {
        OrchestratorAgentState orchestrator;
        bool microphoneMuted;
        bool speakerMuted;
        MorphState morph;
        QColor assistant;
        QColor user;
        double boxHeight;
        QPointF user_;
    };
    // Targets use the size {200, 150}. Side by side, the user sits 200 / 2.55 ≈ 78.4 to the right
    // in a box 150 tall. Stacked, it sits 150 / 2.55 ≈ 58.8 below the centre in a box twice as
    // tall. Processing shows gold on both sides even with both muted.
    const Row rows[] = {
        {OrchestratorAgentState::idle, true, false, MorphState::pending, gold, white, 150, {200 / 2.55, 0}},
        {OrchestratorAgentState::idle, true, true, MorphState::pending, white, white, 150, {200 / 2.55, 0}},
        {OrchestratorAgentState::idle, false, true, MorphState::conversation, white, gold, 300, {0, 150 / 2.55}},
        {OrchestratorAgentState::runningSubAgent, true, true, MorphState::processing, gold, gold, 300, {0, 150 / 2.55}},
    };
    for (const Row& row : rows) {
        const MorphState morph = morphStateFor(row.orchestrator, row.microphoneMuted);
        EXPECT_EQ(morph, row.morph);
        const auto ringColours = ringColoursFor(morph, row.speakerMuted, row.microphoneMuted, colors);
        EXPECT_EQ(ringColours.assistant, row.assistant) << toString(morph);
        EXPECT_EQ(ringColours.user, row.user) << toString(morph);
        const auto targets = morphTargetsFor(morph, {200, 150});
        EXPECT_DOUBLE_EQ(targets.boxHeight, row.boxHeight);
        EXPECT_DOUBLE_EQ(targets.user.x(), row.user_.x());
        EXPECT_DOUBLE_EQ(targets.user.y(), row.user_.y());
        // The assistant's group mirrors the user's.
        EXPECT_DOUBLE_EQ(targets.assistant.x(), -row.user_.x());
        EXPECT_DOUBLE_EQ(targets.assistant.y(), -row.user_.y());
    }
    EXPECT_EQ(toString(MorphState::processing), "MorphState.processing");
}

TEST(VoiceRingRules, DiametersOfTheTalkScreen)
{
    const auto diameters = ringDiameters(150, 75);
    // Five rings, from 150 down in steps of 15.
    const std::array<double, 5> expected{150, 135, 120, 105, 90};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(diameters[i], expected[i]);
}

TEST(VoiceRingRules, ThePulseFollowsTheLevelAboveTwoTenths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        bool active;
        double level;
        bool next;
    };
    // Only a level above 0.2 turns the rings on. A NaN level keeps the previous answer, and any
    // level at or below 0.2, 0.0 included, turns them off.
    for (const Row& row : {Row{false, 0.2, false}, Row{false, 0.21, true}, Row{true, 0.2, false}, Row{true, nan, true},
                           Row{false, nan, false}, Row{true, 1.0, true}, Row{true, 0.0, false}})
        EXPECT_EQ(ringsActiveAfter(row.active, row.level), row.next) << row.active << " " << row.level;
}

} // namespace
