/*
 * Drives the voice agent cubit against the agent fakes. It checks the order of the start, sign-in
 * and sign-out while a connect is pending, how the state follows the DAW, orchestrator and audio
 * sources, and the mute buttons. Each fixture builds one cubit through `bind`, which calls
 * `onBind`. Tests wait by name for steps the fakes record in a shared log, so they can check both
 * what happened and in what order. TearDown closes the cubit unless the test already did.
 */
#include "TalkFakes.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace tandrel;
using namespace tandrel::test;
using agents::OpenAiConnectionState;
using agents::OrchestratorAgentState;

namespace {

class YoxAgentCubitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closing here stops the cubit's subscriptions before the fakes they listen to are
        // destroyed.
        if (cubit && !cubit->isClosed())
            cubit->close();
    }
    void bind()
    {
        cubit.reset(fakes.makeCubit());
        cubit->onBind();
    }
    bool waitForCall(const std::string& call)
    {
        // Polls until the named call appears in the fakes' log; false means the wait gave up.
        return waitUntil([&] { return fakes.called(call); });
    }

    AgentFakes fakes;
    std::unique_ptr<YoxAgentCubit> cubit;
};

TEST_F(YoxAgentCubitTest, ConnectsOnlyAfterThePermissionAnswerAndTheDevices)
{
    fakes.auth->signIn();
    // Both gates hold their calls open until the test opens them, so each step can be seen waiting
    // for the one before it.
    fakes.permissions->gate.held = true;
    fakes.audio->gate.held = true;
    bind();

    ASSERT_TRUE(waitForCall("permissions"));
    processEvents();
    // Even after the event loop runs, nothing moves on while the permission answer is held.
    EXPECT_FALSE(fakes.called("devices"));
    EXPECT_FALSE(fakes.called("connect"));

    fakes.permissions->gate.open();
    ASSERT_TRUE(waitForCall("devices"));
    processEvents();
    EXPECT_FALSE(fakes.called("connect"));

    fakes.audio->gate.open();
    ASSERT_TRUE(waitForCall("connected"));
    // The full log in order: each step runs only after the one before it has answered.
    const std::vector<std::string> expected{"permissions", "permissions answered", "devices", "devices ready", "connect",
                                            "connected"};
    EXPECT_EQ(*fakes.log, expected);
    EXPECT_TRUE(waitUntil([&] { return cubit->state().openAiConnectionState == OpenAiConnectionState::connected; }));
}

// A refusal and a broken channel to the host both let the start go on.
TEST_F(YoxAgentCubitTest, PermissionAnswersNeverStopTheStart)
{
    struct Row {
        FakePermissionRepository::Answer answer;
        bool logged;
    };
    for (const Row& row : {Row{FakePermissionRepository::Answer::refused, false},
                           Row{FakePermissionRepository::Answer::channelError, true}}) {
        // Each row gets fresh fakes and its own log capture, so one row's calls and messages
        // cannot leak into the next.
        AgentFakes local;
        local.permissions->answer = row.answer;
        local.auth->signIn();
        LogCapture log;
        std::unique_ptr<YoxAgentCubit> holder(local.makeCubit());
        holder->onBind();
        EXPECT_TRUE(waitUntil([&] { return local.openAi->sessionOpen; }));
        // Only the channel error is logged; a refusal is treated as an ordinary answer.
        EXPECT_EQ(log.contains("Permission request failed"), row.logged);
        if (row.logged)
            EXPECT_TRUE(log.contains("No handler on the permission channel"));
        holder->close();
    }
}

TEST_F(YoxAgentCubitTest, SigningOutWhileTheConnectIsPendingEndsDisconnected)
{
    // The connect waits until the test opens its gate, which leaves the cubit connecting.
    fakes.openAi->holdConnect = true;
    fakes.auth->signIn();
    bind();
    ASSERT_TRUE(waitForCall("connect"));
    ASSERT_TRUE(waitUntil([&] { return cubit->state().openAiConnectionState == OpenAiConnectionState::connecting; }));

    fakes.auth->signOutNow();
    ASSERT_TRUE(waitForCall("signOut"));
    // The connect that was under way comes back after the sign-out.
    fakes.openAi->pendingConnects.front()->open();
    ASSERT_TRUE(waitForCall("connected"));
    // The late connect is followed by a second `signOut` call, and the session ends closed with
    // the state disconnected.
    ASSERT_TRUE(waitUntil([&] { return fakes.count("signOut") == 2; }));
    processEvents();
    EXPECT_FALSE(fakes.openAi->sessionOpen);
    EXPECT_EQ(cubit->state().openAiConnectionState, OpenAiConnectionState::disconnected);
    EXPECT_EQ(fakes.log->back(), "signOut");
}

TEST_F(YoxAgentCubitTest, SigningInAgainBeforeTheOldConnectReturnsKeepsTheConversation)
{
    fakes.openAi->holdConnect = true;
    fakes.auth->signIn();
    bind();
    ASSERT_TRUE(waitForCall("connect"));
    fakes.auth->signOutNow();
    ASSERT_TRUE(waitForCall("signOut"));
    fakes.auth->signIn();
    // Signing in again starts a second connect while the first one still waits; both gates are
    // opened after that.
    ASSERT_TRUE(waitUntil([&] { return fakes.count("connect") == 2; }));
    for (const auto& gate : fakes.openAi->pendingConnects)
        gate->open();
    ASSERT_TRUE(waitUntil([&] { return fakes.count("connected") == 2; }));
    processEvents();
    // Only the user's sign-out is logged, and the newer sign-in keeps the session open.
    EXPECT_EQ(fakes.count("signOut"), 1u);
    EXPECT_TRUE(fakes.openAi->sessionOpen);
}

TEST_F(YoxAgentCubitTest, FollowsTheSourcesOnlyFromTheFirstSignIn)
{
    // The cubit starts signed out, so the source changes below must leave the default state
    // untouched.
    fakes.auth->signOutNow();
    bind();
    ASSERT_TRUE(waitForCall("signOut"));
    fakes.daw->states.add(DAWConnectionState::connected);
    fakes.audio->setInputMuted(false);
    processEvents();
    EXPECT_EQ(cubit->state(), YoxAgentState{});

    fakes.auth->signIn();
    ASSERT_TRUE(waitForCall("connected"));
    // The spies start after the first sign-in, so they count only the changes made from here on.
    QSignalSpy dawChanges(cubit.get(), &YoxAgentCubit::dawConnectionStateChanged);
    QSignalSpy micChanges(cubit.get(), &YoxAgentCubit::isMicrophoneMutedChanged);
    fakes.daw->states.add(DAWConnectionState::connected);
    fakes.orchestrator->onOrchestratorAgentStateChanged(OrchestratorAgentState::runningSubAgent);
    fakes.audio->setInputMuted(false);
    fakes.audio->setOutputMuted(true);
    fakes.daw->states.add(DAWConnectionState::connected);
    processEvents();
    // Field order: microphone muted, speaker muted, conversation connection, DAW connection,
    // orchestrator state.
    const YoxAgentState expected{false, true, OpenAiConnectionState::connected, DAWConnectionState::connected,
                                 OrchestratorAgentState::runningSubAgent};
    EXPECT_EQ(cubit->state(), expected);
    // The properties the QML reads give the enum names as text.
    EXPECT_EQ(cubit->dawConnectionState(), "connected");
    EXPECT_EQ(cubit->orchestratorAgentState(), "runningSubAgent");
    // The same value again is no new state.
    EXPECT_EQ(dawChanges.count(), 1);
    EXPECT_EQ(micChanges.count(), 1);

    // Signed out, the indicator still follows the DAW.
    fakes.auth->signOutNow();
    fakes.daw->states.add(DAWConnectionState::disconnected);
    processEvents();
    EXPECT_EQ(cubit->state().dawConnectionState, DAWConnectionState::disconnected);
    // The conversation's connection reads disconnected once signed out.
    EXPECT_EQ(cubit->state().openAiConnectionState, OpenAiConnectionState::disconnected);
}

TEST_F(YoxAgentCubitTest, EachSignInReplacesTheSourceSubscriptions)
{
    fakes.auth->signIn();
    bind();
    ASSERT_TRUE(waitForCall("connected"));
    fakes.auth->signOutNow();
    fakes.auth->signIn();
    ASSERT_TRUE(waitUntil([&] { return fakes.count("connected") == 2; }));
    processEvents();
    // The spy starts only after the second sign-in has settled.
    QSignalSpy changes(cubit.get(), &BlocBase::stateChanged);
    fakes.daw->states.add(DAWConnectionState::connected);
    processEvents();
    // One listener, so one published state, not two.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(YoxAgentCubitTest, MuteButtonsOnlyAskTheRepository)
{
    struct Row {
        // A pointer to the click handler, so one loop covers all four buttons.
        void (YoxAgentCubit::*click)();
        const char* call;
    };
    fakes.auth->signIn();
    bind();
    ASSERT_TRUE(waitForCall("connected"));
    for (const Row& row : {Row{&YoxAgentCubit::onUnmuteMicrophoneClick, "unmute microphone"},
                           Row{&YoxAgentCubit::onMuteMicrophoneClick, "mute microphone"},
                           Row{&YoxAgentCubit::onMuteSpeakerClick, "mute speaker"},
                           Row{&YoxAgentCubit::onUnmuteSpeakerClick, "unmute speaker"}}) {
        const YoxAgentState before = cubit->state();
        (cubit.get()->*row.click)();
        EXPECT_EQ(fakes.log->back(), row.call);
        // Not yet: the state follows the stream, on the event loop.
        EXPECT_EQ(cubit->state(), before);
        processEvents();
    }
    // The last microphone click muted it and the last speaker click unmuted it.
    EXPECT_EQ(cubit->state().isMicrophoneMuted, true);
    EXPECT_EQ(cubit->state().isSpeakerMuted, false);

    // A failing repository leaves the state alone and the error on this side.
    fakes.audio->failMutes = true;
    LogCapture log;
    // The click returns normally, the microphone stays muted, and the failure is logged.
    EXPECT_NO_THROW(cubit->onUnmuteMicrophoneClick());
    processEvents();
    EXPECT_TRUE(cubit->state().isMicrophoneMuted);
    EXPECT_TRUE(log.contains("Setting the microphone mute failed"));
}

TEST_F(YoxAgentCubitTest, CloseStopsFollowingEverything)
{
    fakes.auth->signIn();
    bind();
    ASSERT_TRUE(waitForCall("connected"));
    cubit->close();
    fakes.daw->states.add(DAWConnectionState::connected);
    fakes.auth->signOutNow();
    processEvents();
    // The DAW change made after close is ignored, and the state keeps its default, disconnected.
    EXPECT_EQ(cubit->state().dawConnectionState, DAWConnectionState::disconnected);
    // A sign-out after close triggers no `signOut` call.
    EXPECT_FALSE(fakes.called("signOut"));
}

TEST(YoxAgentStateText, NamesTheClassAndEveryField)
{
    // The default state has the microphone muted, the speaker on, both connections down and the
    // orchestrator idle. Each enum value is prefixed by its type name.
    EXPECT_EQ(toString(YoxAgentState{}),
              "YoxAgentState(isMicrophoneMuted: true, isSpeakerMuted: false, openAiConnectionState: "
              "OpenAiConnectionState.disconnected, dawConnectionState: DAWConnectionState.disconnected, "
              "orchestratorAgentState: OrchestratorAgentState.idle)");
}

} // namespace
