/*
 * Checks the text chat cubit against fake message, profile and orchestrator repositories. Binding
 * switches the conversation to text and subscribes to the sources, and each source and the typed
 * text set their own part of the state. Sending passes the trimmed text to the orchestrator and
 * clears and disables the field while it does. A message the conversation reports undelivered
 * comes back into the field. Closing switches back to voice and drops every listener.
 */
#include "ChatFakes.h"
#include "presentation/desktop/AccountFakes.h"

#include "presentation/text/TextCubit.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

class TextCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new cubit each time. The fakes are fixture members and are not rebuilt here, so a test
        // that calls SetUp again keeps the same fakes and their records.
        cubit = std::make_unique<TextCubit>(repository, profiles, orchestrator);
        // Counts the requests to focus the input field.
        focusRequests = std::make_unique<QSignalSpy>(cubit.get(), &TextCubit::focusInputField);
    }
    void bind()
    {
        cubit->onBind();
        // Lets the subscriptions made by `onBind` deliver before the test goes on.
        tandrel::test::processEvents();
    }

    std::shared_ptr<FakeMessageRepository> repository = std::make_shared<FakeMessageRepository>();
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    std::shared_ptr<FakeOrchestratorAgentRepository> orchestrator = std::make_shared<FakeOrchestratorAgentRepository>();
    std::unique_ptr<TextCubit> cubit;
    std::unique_ptr<QSignalSpy> focusRequests;
};

TEST_F(TextCubitTest, BindingSwitchesToTextAndLoadsUntilTheFirstSessionList)
{
    bind();
    // Binding asks the conversation for text mode once and opens one session stream.
    EXPECT_EQ(orchestrator->modalities, std::vector<AgentModality>{AgentModality::text});
    EXPECT_EQ(repository->sessionStreams, 1);
    EXPECT_TRUE(cubit->state().isLoadingSessions);

    // An empty list still ends the loading.
    repository->sessions.push({});
    tandrel::test::processEvents();
    EXPECT_FALSE(cubit->state().isLoadingSessions);
    EXPECT_TRUE(cubit->state().sessions.empty());
}

TEST_F(TextCubitTest, SessionsAreSortedOldestFirst)
{
    const auto now = std::chrono::system_clock::now();
    bind();
    // Pushed as b (an hour ago), c (now) and a (two hours ago); the state lists them by time, as
    // a, b, c.
    repository->sessions.push({{"b", now - 1h}, {"c", now}, {"a", now - 2h}});
    tandrel::test::processEvents();
    std::vector<std::string> ids;
    for (const auto& s : cubit->state().sessions)
        ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TextCubitTest, TheStreamsAndTypingDoNotOverwriteEachOther)
{
    bind();
    // The text is typed before any stream delivers, then every source pushes, and none of them may
    // replace another's field.
    cubit->onInputTextChanged(std::string("half a sent"));
    profiles->publish(FakeUserProfileRepository::named("Jane"));
    repository->messages.push(chatHistory(3));
    repository->sessions.push({{"s", std::chrono::system_clock::now()}});
    tandrel::test::processEvents();
    const auto& state = cubit->state();
    EXPECT_EQ(state.inputText, "half a sent");
    EXPECT_TRUE(state.isSendEnabled);
    ASSERT_TRUE(state.userProfile);
    EXPECT_EQ(state.userProfile->name, "Jane");
    EXPECT_EQ(state.messages.size(), 3u);
    EXPECT_EQ(state.sessions.size(), 1u);
    EXPECT_FALSE(state.isLoadingSessions);
    // Never changed by anything.
    EXPECT_FALSE(state.lastLoadedSession);
    EXPECT_FALSE(state.isLoadingMessages);
}

TEST_F(TextCubitTest, SendIsEnabledOnlyForTextThatIsNotBlank)
{
    struct Case {
        std::string text;
        bool enabled;
    };
    // Blank means whitespace only, including the line separator U+2028, and the text is kept as
    // typed either way.
    const std::vector<Case> cases{{"", false},      {"   ", false},   {"\n", false}, {" \t\n ", false},
                                  {"a", true},      {"  hi  ", true}, {"hi\n", true}, {"\u2028", false}};
    for (const auto& c : cases) {
        cubit->onInputTextChanged(c.text);
        EXPECT_EQ(cubit->state().inputText, c.text);
        EXPECT_EQ(cubit->state().isSendEnabled, c.enabled) << "\"" << c.text << "\"";
    }
}

TEST_F(TextCubitTest, SendingHandsOverTheTrimmedTextWithTheFieldDisabled)
{
    bind();
    std::optional<TextState> during;
    // Captures the state at the moment the text reaches the orchestrator.
    orchestrator->onSend = [&] { during = cubit->state(); };
    cubit->onInputTextChanged(std::string("  create a track\n"));
    cubit->onSendMessageTap();

    // The leading spaces and the trailing newline are removed before sending.
    EXPECT_EQ(orchestrator->sent, std::vector<std::string>{"create a track"});
    ASSERT_TRUE(during);
    EXPECT_EQ(during->inputText, "");
    EXPECT_FALSE(during->isSendEnabled);
    EXPECT_FALSE(during->isInputEnabled);

    // After the hand-over the field is enabled again, still empty, and one focus request is made.
    EXPECT_EQ(cubit->state().inputText, "");
    EXPECT_FALSE(cubit->state().isSendEnabled);
    EXPECT_TRUE(cubit->state().isInputEnabled);
    EXPECT_EQ(focusRequests->count(), 1);
}

TEST_F(TextCubitTest, AMessageTheConversationNeverGotComesBackIntoTheFieldWithANotice)
{
    struct Case {
        const char* name;
        std::string typedSince;
        std::string expectedField;
    };
    const std::vector<Case> cases = {
        {"field empty", "", "mute the drums"},
        {"typed on meanwhile", "and the bass", "mute the drums\nand the bass"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cubit for each case, on the same fakes; each case closes its own cubit at the
        // end.
        SetUp();
        bind();
        cubit->onInputTextChanged(std::string("mute the drums"));
        cubit->onSendMessageTap();
        EXPECT_EQ(cubit->state().inputText, "");
        // Empty in the first case, so the field is still empty when the message comes back.
        cubit->onInputTextChanged(c.typedSince);
        orchestrator->onUserMessageUndelivered("mute the drums");
        tandrel::test::processEvents();
        // The returned message goes first, then a newline, then whatever was typed since.
        EXPECT_EQ(cubit->state().inputText, c.expectedField);
        EXPECT_TRUE(cubit->state().isSendEnabled);
        EXPECT_NE(cubit->connectionNotice().indexOf("reconnecting"), -1);
        cubit->close();
    }
}

TEST_F(TextCubitTest, TheNoticeFollowsTheConversationsConnection)
{
    bind();
    QSignalSpy changes(cubit.get(), &TextCubit::connectionNoticeChanged);
    EXPECT_TRUE(cubit->connectionNotice().isEmpty());
    orchestrator->onConnectionStateChanged(agents::OpenAiConnectionState::disconnected);
    tandrel::test::processEvents();
    EXPECT_NE(cubit->connectionNotice().indexOf("not connected"), -1);
    orchestrator->onConnectionStateChanged(agents::OpenAiConnectionState::connecting);
    tandrel::test::processEvents();
    EXPECT_FALSE(cubit->connectionNotice().isEmpty());
    orchestrator->onConnectionStateChanged(agents::OpenAiConnectionState::connected);
    tandrel::test::processEvents();
    EXPECT_TRUE(cubit->connectionNotice().isEmpty());
    // Three transitions but only two change signals, so one of them leaves the notice text as it
    // was.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(TextCubitTest, BlankTextIsNeverSent)
{
    bind();
    for (const std::string text : {"", "   ", "\n\n", " \t "}) {
        cubit->onInputTextChanged(text);
        const TextState before = cubit->state();
        cubit->onSendMessageTap();
        // Blank text leaves the state exactly as it was.
        EXPECT_EQ(cubit->state(), before);
    }
    EXPECT_TRUE(orchestrator->sent.empty());
    EXPECT_EQ(focusRequests->count(), 0);
}

TEST_F(TextCubitTest, ClosingSwitchesBackToVoiceAndStopsListening)
{
    bind();
    repository->sessions.push({});
    tandrel::test::processEvents();
    cubit->close();
    // Closing switches back to voice, after the switch to text made at binding.
    EXPECT_EQ(orchestrator->modalities, (std::vector<AgentModality>{AgentModality::text, AgentModality::voice}));
    EXPECT_EQ(repository->sessions.listeners(), 0u);
    EXPECT_EQ(repository->messages.listeners(), 0u);

    repository->messages.push(chatHistory(2));
    profiles->publish(FakeUserProfileRepository::named("Late"));
    tandrel::test::processEvents();
    // Pushes after close reach no listener, so the messages stay empty.
    EXPECT_TRUE(cubit->state().messages.empty());
    // A second close changes nothing.
    cubit->close();
    EXPECT_EQ(orchestrator->modalities.size(), 2u);
    // Typing that races the close does not throw into the view.
    cubit->onInputTextChanged(QStringLiteral("late"));
}

TEST_F(TextCubitTest, ANewHistoryChangesOnlyTheMessages)
{
    bind();
    repository->messages.push(chatHistory(2));
    tandrel::test::processEvents();
    QSignalSpy messages(cubit.get(), &TextCubit::messagesChanged);
    QSignalSpy input(cubit.get(), &TextCubit::inputTextChanged);
    repository->messages.push(chatHistory(3));
    tandrel::test::processEvents();
    // The messages changed once and the typed text not at all.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(input.count(), 0);
    // The same history again is no new state.
    repository->messages.push(cubit->state().messages.items());
    tandrel::test::processEvents();
    EXPECT_EQ(messages.count(), 1);
}

TEST(TextRecords, TextForms)
{
    TextState state;
    // The default state has no messages or sessions, empty input, send disabled, input enabled and
    // nothing loading.
    EXPECT_EQ(state.toString(),
              "TextState(messages: [], sessions: [], lastLoadedSession: null, inputText: , isSendEnabled: false, "
              "isInputEnabled: true, isLoadingSessions: false, isLoadingMessages: false, userProfile: null)");
    EXPECT_EQ(toString(TextEffect{}), "TextEffect.focusInputField()");
    // Two default effects compare equal.
    EXPECT_EQ(TextEffect{}, TextEffect{});
}

} // namespace
