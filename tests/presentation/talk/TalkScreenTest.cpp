/*
 * Shows the talk screen in a 960 by 600 window with fake agent services and stepped animations,
 * then reads the live QML items to check the ring layout, colours, rotation and pulse. SetUp
 * installs a creator that hands out the fakes' cubit, signs in, provides the audio levels, shows
 * the window and waits for the fake session to open before it looks up the morph and ring items by
 * object name. Tests drive the fakes and move time on only through `animations.step`, so every
 * timing check is exact. TearDown removes the window before clearing the creator and router, and
 * fails a test that left warnings.
 */
#include "TalkFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/navigation/Navigation.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"
#include "support/presentation/ProvidedScreenWindow.h"
#include "support/presentation/StandInDependencies.h"
#include "support/presentation/SteppedAnimations.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The window body and its base size of 960 by 600; the resize test grows it to 1440 by 900, one
// and a half times this.
const QByteArray kTalk = providedScreenWindowQml(
    R"(YoxAgentWrapperWidget { anchors.fill: parent; TalkScreen { objectName: "talk"; anchors.fill: parent } })", "width: 960; height: 600");

class TalkScreenTest : public QmlScreenTest {
protected:
    void SetUp() override
    {
        RouterConfigurator::setCurrent(&configurator);
        // The creator is asked for each bloc the QML scopes need. Only the "YoxAgentCubit" type
        // gets a fake and any other gets null. Each cubit made is counted, so a test can see that
        // just one was built.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            if (type != "YoxAgentCubit")
                return nullptr;
            ++holdersMade;
            return fakes.makeCubit();
        });
        // Signing in before the window appears lets the cubit's start run through to an open
        // session, which SetUp waits for below.
        fakes.auth->signIn();
        // The rings find the levels in the container above them.
        registerDependenciesTypes();
        services->provide<AudioLevelRepository>(levels);
        // A fatal assertion in SetUp skips the test body, so no test runs against a window that
        // failed to show or to receive its services.
        ASSERT_TRUE(showWindow(kTalk.constData(), "TalkScreenTest.qml"));
        ASSERT_TRUE(provideTo(*window, services));
        // Waiting for the fake session lets the cubit's start finish before any item is read; the
        // 20 ms step then lets the first layout settle.
        ASSERT_TRUE(waitUntil([&] { return fakes.openAi->sessionOpen; }));
        animations.step(20);
        morph = item("morphWidget");
        rings = item("morphRings");
        user = item("userRings");
        assistant = item("assistantRings");
        // Any lookup can come back null; one combined assertion stops the test before any of them
        // is dereferenced.
        ASSERT_TRUE(morph && rings && user && assistant);
    }
    void TearDown() override
    {
        // The window goes first, so the screen is torn down while the creator and router it was
        // built with are still set.
        window.reset();
        BlocScope::setCreator({});
        RouterConfigurator::setCurrent(nullptr);
        // Any warning gathered while the test ran fails it, with one warning per line in the
        // message.
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
    }

    QColor colorOf(QQuickItem* group) { return group->property("color").value<QColor>(); }
    // The group's offset from the centre of the box.
    QPointF offsetOf(QQuickItem* group)
    {
        // Subtracts the x and y the group would have if it were centred in the `rings` box.
        // Example: at rest the box and the user group are both 150 wide, so the centred x is 0,
        // and a group x of 58.8 is an offset of 58.8 to the right.
        return {group->x() - (rings->width() - group->width()) / 2, group->y() - (rings->height() - group->height()) / 2};
    }
    std::vector<QQuickItem*> ringsOf(QQuickItem* group)
    {
        std::vector<QQuickItem*> list;
        // Only children with a `pulsing` property count as rings; the group's other children are
        // left out.
        for (auto* child : group->childItems())
            if (child->property("pulsing").isValid())
                list.push_back(child);
        // Sorted by `position`, so index 0 is the outermost ring (150 wide at rest) and the last
        // is the innermost (90 wide).
        std::sort(list.begin(), list.end(),
                  [](auto* a, auto* b) { return a->property("position").toInt() < b->property("position").toInt(); });
        return list;
    }
    std::vector<bool> pulsing(QQuickItem* group)
    {
        // One flag per ring, outermost first, so a test can compare the whole vector, such as
        // {true, false, false, false, false}.
        std::vector<bool> result;
        for (auto* ring : ringsOf(group))
            result.push_back(ring->property("pulsing").toBool());
        return result;
    }
    SteppedAnimations animations;
    RouterConfigurator configurator{{}};
    AgentFakes fakes;
    std::shared_ptr<FakeAudioLevelRepository> levels = std::make_shared<FakeAudioLevelRepository>();
    std::shared_ptr<StandInDependencies> services = std::make_shared<StandInDependencies>();
    // Bumped by the creator each time it builds a cubit.
    int holdersMade = 0;
    QQuickItem* morph = nullptr;
    QQuickItem* rings = nullptr;
    QQuickItem* user = nullptr;
    QQuickItem* assistant = nullptr;
    // In these tests a muted microphone or speaker shows white and an unmuted one gold, while
    // processing shows gold on both sides.
    const QColor gold{0xB5, 0x96, 0x4D};
    const QColor white{Qt::white};
};

TEST_F(TalkScreenTest, PendingShowsTheGroupsSideBySideWithTheUserWhite)
{
    // The wrapper's holder is the one the screen and the rings read.
    EXPECT_EQ(holdersMade, 1);
    EXPECT_EQ(morph->property("morphState").toString(), "pending");
    // At rest the box is a 150 square, and the groups sit left and right of its centre, 150 / 2.55
    // ≈ 58.8 each way, with no vertical offset.
    EXPECT_DOUBLE_EQ(rings->height(), 150);
    EXPECT_DOUBLE_EQ(rings->width(), 150);
    EXPECT_NEAR(offsetOf(user).x(), 150 / 2.55, 1e-6);
    EXPECT_NEAR(offsetOf(assistant).x(), -150 / 2.55, 1e-6);
    EXPECT_DOUBLE_EQ(offsetOf(user).y(), 0);
    // The microphone starts muted, so the user's group is white.
    EXPECT_EQ(colorOf(user), white);
    // The speaker is on.
    EXPECT_EQ(colorOf(assistant), gold);
    EXPECT_DOUBLE_EQ(user->width(), 150);
    // Five rings, from 150 on the outside to 90 on the inside.
    const auto diameters = ringsOf(user);
    ASSERT_EQ(diameters.size(), 5u);
    EXPECT_DOUBLE_EQ(diameters.front()->width(), 150);
    EXPECT_DOUBLE_EQ(diameters.back()->width(), 90);
    screenshot("talk_pending.png");
}

TEST_F(TalkScreenTest, AConversationThatIsNotUpSaysSoAndALiveOneShowsNoLine)
{
    auto* status = item("connectionStatus");
    ASSERT_TRUE(status);
    // SetUp ended with the session open, and a live conversation shows no line.
    EXPECT_FALSE(status->isVisible());

    struct Case {
        agents::OpenAiConnectionState state;
        bool visible;
        QString text;
    };
    const std::vector<Case> cases = {
        {agents::OpenAiConnectionState::disconnected, true, "The assistant is not connected; reconnecting…"},
        {agents::OpenAiConnectionState::connecting, true, "Connecting to the assistant…"},
        {agents::OpenAiConnectionState::connected, false, ""},
    };
    for (const auto& c : cases) {
        // The fake connection publishes each state, and it shows on screen only after the event
        // loop runs. The cast puts the failing state's number in the message.
        fakes.openAi->publish(c.state);
        processEvents();
        EXPECT_EQ(status->isVisible(), c.visible) << static_cast<int>(c.state);
        // A hidden line has no text to check.
        if (c.visible)
            EXPECT_EQ(status->property("text").toString(), c.text);
    }
}

TEST_F(TalkScreenTest, UnmutingStacksTheGroupsInTwiceTheHeightOver300Ms)
{
    // The toggle only asks the fake repository, which logs the call at once; the new state reaches
    // the screen after the event loop.
    click("microphoneToggle");
    EXPECT_EQ(fakes.log->back(), "unmute microphone");
    processEvents();
    EXPECT_EQ(morph->property("morphState").toString(), "conversation");
    EXPECT_EQ(colorOf(user), gold);

    // 150 ms is halfway through the 300 ms move: the box is between 150 and 300 tall, and the user
    // group is between the centre and its 58.8 side offset.
    animations.step(150);
    EXPECT_GT(rings->height(), 150);
    EXPECT_LT(rings->height(), 300);
    EXPECT_GT(offsetOf(user).x(), 0);
    EXPECT_LT(offsetOf(user).x(), 150 / 2.55);

    // After 310 ms in all the move is done: the groups are stacked on the vertical axis, 58.8
    // below and above the centre.
    animations.step(160);
    EXPECT_DOUBLE_EQ(rings->height(), 300);
    EXPECT_NEAR(offsetOf(user).x(), 0, 1e-9);
    EXPECT_NEAR(offsetOf(user).y(), 150 / 2.55, 1e-6);
    EXPECT_NEAR(offsetOf(assistant).y(), -150 / 2.55, 1e-6);
    // Assistant above, user below.
    EXPECT_LT(assistant->y(), user->y());
    // Extra time lets any remaining animation settle before the screenshot.
    animations.step(400);
    screenshot("talk_conversation.png");

    // The toggle asks again, now to mute; the groups go back side by side.
    click("microphoneToggle");
    EXPECT_EQ(fakes.log->back(), "mute microphone");
    processEvents();
    // The reverse move also takes 300 ms, so after 310 ms the box is back to 150 and the user's
    // rings are white.
    animations.step(310);
    EXPECT_DOUBLE_EQ(rings->height(), 150);
    EXPECT_EQ(colorOf(user), white);
}

TEST_F(TalkScreenTest, ProcessingTurnsAndFinishesTheTurnWhenItEnds)
{
    // A sub-agent run puts the screen into processing: both groups turn gold and the display
    // turns, even though the microphone is muted.
    fakes.orchestrator->onOrchestratorAgentStateChanged(agents::OrchestratorAgentState::runningSubAgent);
    processEvents();
    EXPECT_EQ(morph->property("morphState").toString(), "processing");
    EXPECT_TRUE(morph->property("turning").toBool());
    EXPECT_EQ(colorOf(user), gold);
    EXPECT_EQ(colorOf(assistant), gold);

    // At 1000 ms the turn is 0.4, so one full turn takes 2500 ms, and 0.4 of 360 degrees is 144.
    animations.step(1000);
    EXPECT_NEAR(morph->property("turn").toDouble(), 0.4, 0.02);
    // The display turned by the same angle: the user's group, below the centre at rest, is
    // carried clockwise round it.
    const double angle = rings->property("rotationAngle").toDouble();
    EXPECT_NEAR(angle, 144, 8);
    const double radians = angle * M_PI / 180;
    // Rotating the rest offset (0, r), with r = 150 / 2.55 ≈ 58.8, clockwise by the angle gives
    // (−r·sin, r·cos). At 144 degrees that is about (−34.6, −47.6), and the assistant sits
    // opposite.
    EXPECT_NEAR(offsetOf(user).x(), -150 / 2.55 * std::sin(radians), 1e-6);
    EXPECT_NEAR(offsetOf(user).y(), 150 / 2.55 * std::cos(radians), 1e-6);
    EXPECT_NEAR(offsetOf(assistant).x(), -offsetOf(user).x(), 1e-6);
    // The box keeps its stacked height of 300 while it turns.
    EXPECT_DOUBLE_EQ(rings->height(), 300);
    screenshot("talk_processing.png");
    // It keeps turning: 3000 ms in, the second turn is a fifth done.
    animations.step(2000);
    EXPECT_TRUE(morph->property("turning").toBool());
    EXPECT_NEAR(morph->property("turn").toDouble(), 0.2, 0.02);

    // Going idle does not stop the turn at once; the turn under way runs on to its end.
    fakes.orchestrator->onOrchestratorAgentStateChanged(agents::OrchestratorAgentState::idle);
    processEvents();
    EXPECT_EQ(morph->property("morphState").toString(), "pending");
    animations.step(1800);
    EXPECT_TRUE(morph->property("turning").toBool());
    // 4800 ms from the start is 1.92 turns, so the second turn is 0.92 done and still running.
    EXPECT_NEAR(morph->property("turn").toDouble(), 0.92, 0.02);
    // The microphone is muted: the groups are side by side again.
    EXPECT_DOUBLE_EQ(rings->height(), 150);
    animations.step(300);
    // The second turn ended at 5000 ms, before this 5100 ms mark. Turning stops, and both the turn
    // and the angle rest at exactly 0 and stay there.
    EXPECT_FALSE(morph->property("turning").toBool());
    EXPECT_DOUBLE_EQ(morph->property("turn").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rings->property("rotationAngle").toDouble(), 0);
    animations.step(3000);
    EXPECT_DOUBLE_EQ(rings->property("rotationAngle").toDouble(), 0);
    // The user group is back in its right-hand rest place.
    EXPECT_NEAR(offsetOf(user).x(), 150 / 2.55, 1e-6);
}

TEST_F(TalkScreenTest, LevelsAboveTwoTenthsPulseFromTheOuterRingInwards)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<bool> none(5, false);
    const std::vector<bool> all(5, true);
    struct Row {
        double level;
        std::vector<bool> after;
    };
    // A NaN sample keeps the pulse as it was, here off, and 0.2 is not above the threshold, so
    // neither row starts a pulse.
    for (const Row& row : {Row{nan, none}, Row{0.2, none}}) {
        levels->sender.add(row.level);
        animations.step(200);
        EXPECT_EQ(pulsing(user), row.after) << row.level;
    }

    // 0.21 starts the pulse with a delay for each ring. After 10 ms only the outer ring pulses, at
    // 60 ms the innermost still does not, and by 100 ms all five do.
    levels->sender.add(0.21);
    animations.step(10);
    EXPECT_EQ(pulsing(user), (std::vector<bool>{true, false, false, false, false}));
    animations.step(50);
    EXPECT_FALSE(pulsing(user)[4]);
    animations.step(40);
    EXPECT_EQ(pulsing(user), all);
    // The assistant's group follows its own level.
    EXPECT_EQ(pulsing(assistant), none);
    // A pulsing ring is drawn larger than its rest size.
    EXPECT_GT(ringsOf(user)[0]->property("pulseScale").toDouble(), 1.0);

    // Not a number leaves the pulse alone; 0.2 stops it and the rings ease back to rest.
    levels->sender.add(nan);
    animations.step(200);
    EXPECT_EQ(pulsing(user), all);
    levels->sender.add(0.2);
    // 500 ms lets the scale of every ring ease back to exactly 1.
    animations.step(500);
    EXPECT_EQ(pulsing(user), none);
    for (auto* ring : ringsOf(user))
        EXPECT_DOUBLE_EQ(ring->property("pulseScale").toDouble(), 1.0);

    // A change dropped before its delay ran: on and off again within 20 ms leaves the inner
    // rings still.
    levels->sender.add(0.5);
    animations.step(10);
    // 0.1 arrives 10 ms after 0.5, and 200 ms later no ring is left pulsing.
    levels->sender.add(0.1);
    animations.step(200);
    EXPECT_EQ(pulsing(user), none);
}

TEST_F(TalkScreenTest, TheSpeakerAndTheMicrophoneGrowWithTheWindow)
{
    click("speakerToggle");
    EXPECT_EQ(fakes.log->back(), "mute speaker");
    processEvents();
    // Muting the speaker turns the assistant's group white.
    EXPECT_EQ(colorOf(assistant), white);

    // 1440 by 900 is 1.5 times the 960 by 600 start, and the rings grow with it, from 150 to 225.
    window->resize(1440, 900);
    animations.step(20);
    EXPECT_DOUBLE_EQ(item("speakerToggle")->width(), 45);
    EXPECT_DOUBLE_EQ(item("microphoneToggle")->width(), 45);
    EXPECT_DOUBLE_EQ(rings->width(), 225);
}

} // namespace
