/*
 * Tests of the message and session DAOs on a fresh store: empty batches, the order of watched
 * lists, updates of a session's time and the text and JSON forms of the records. Results are
 * checked either through the sqlite3 shell on the file or through what a watched stream emits.
 */
#include "ChatStoreFixture.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

TEST(ChatStoreQueries, EmptyBatchesSucceedAndChangeNothing)
{
    ChatStore store;
    run(store.messages->addMessage({}));
    run(store.sessions->addMessageSessions({}));
    // The two counts are summed, so "0" holds only when both tables are empty.
    EXPECT_EQ(store.shell("SELECT (SELECT count(*) FROM message_d_b) + (SELECT count(*) FROM open_a_i_session_d_b)"),
              "0");
}

TEST(ChatStoreQueries, AssistantComesBeforeUserWithinTheSameSecondNewestFirst)
{
    ChatStore store;
    Emissions<std::vector<MessageEntity>> watched;
    watched.listenTo(store.messages->getMessageStream());
    // Two rows share second 9 and one is at 5; the expected order assistant, user, old means
    // newest first and, within one second, assistant before user.
    run(store.messages->addMessage({messageRow("old", 5), messageRow("user", 9, MessageSenderType::user),
                                    messageRow("assistant", 9, MessageSenderType::assistant)}));
    // The last value read is the one after the batch, holding all three rows.
    ASSERT_TRUE(watched.waitFor(2));
    std::vector<std::string> order;
    for (const auto& row : watched.values.back())
        order.push_back(row.id);
    EXPECT_EQ(order, (std::vector<std::string>{"assistant", "user", "old"}));
}

TEST(ChatStoreQueries, ReplacingASessionReordersTheWatchedList)
{
    ChatStore store;
    // Both sessions exist before listening, so the first emission already holds them, newest
    // updatedAt first.
    run(store.sessions->addMessageSessions({{"a", at(10)}, {"b", at(20)}}));
    Emissions<std::vector<OpenAISessionEntity>> watched;
    watched.listenTo(store.sessions->getMessageSessions());
    ASSERT_TRUE(watched.waitFor(1));
    // Adding id "a" again replaces its row, so its new time 30 moves it ahead of b at 20.
    run(store.sessions->addMessageSession({"a", at(30)}));
    ASSERT_TRUE(watched.waitFor(2));
    EXPECT_EQ(watched.values[0], (std::vector<OpenAISessionEntity>{{"b", at(20)}, {"a", at(10)}}));
    EXPECT_EQ(watched.values[1], (std::vector<OpenAISessionEntity>{{"a", at(30)}, {"b", at(20)}}));
}

TEST(ChatStoreQueries, UpdateSessionTimeFailsForAnUnknownIdAndTheLaterCallWins)
{
    ChatStore store;
    // An unknown id throws for the update and for the lookup alike, and the failed update creates
    // no row.
    EXPECT_THROW(run(store.sessions->updateSessionUpdateTime("ghost", at(1))), StateError);
    EXPECT_THROW(run(store.sessions->getMessageSessionById("ghost")), StateError);
    EXPECT_EQ(store.shell("SELECT count(*) FROM open_a_i_session_d_b"), "0");

    run(store.sessions->addMessageSession({"s", at(10)}));
    run(store.sessions->updateSessionUpdateTime("s", at(100, 900)));
    // The later call wins even though its time, 50, is older than 100.9 from the call before.
    run(store.sessions->updateSessionUpdateTime("s", at(50)));
    // The update is queued, not awaited: the read after it still sees its result.
    EXPECT_EQ(run(store.sessions->getMessageSessionById("s")), (OpenAISessionEntity{"s", at(50)}));

    const auto before = std::chrono::system_clock::now();
    // No time stands for now: the stored value is at least the start cut to whole seconds and
    // itself has no fraction.
    run(store.sessions->updateSessionUpdateTime("s", std::nullopt));
    const auto stored = run(store.sessions->getMessageSessionById("s")).updatedAt;
    EXPECT_GE(stored, std::chrono::floor<std::chrono::seconds>(before));
    EXPECT_EQ(stored, std::chrono::floor<std::chrono::seconds>(stored)) << "kept in whole seconds";
}

TEST(ChatRecords, TextFormsNameEveryFieldInOrder)
{
    auto row = messageRow("m1", 0, MessageSenderType::assistant, "s1");
    const auto text = row.toString();
    // rfind from position 0 returning 0 checks that the text starts with this prefix; how
    // createdAt is printed is not checked.
    EXPECT_EQ(text.rfind("MessageEntity(id: m1, content: text of m1, openAiSessionId: s1, proToolsSessionName: null, "
                         "proToolsSessionPath: null, senderType: MessageSenderType.assistant, modality: "
                         "AgentModality.voice, createdAt: ",
                         0),
              0u)
        << text;
    // Enums appear as bare names, absent fields as null and createdAt as the number 0 for at(0).
    EXPECT_EQ(row.toJson().dump(),
              R"({"id":"m1","content":"text of m1","openAiSessionId":"s1","proToolsSessionName":null,)"
              R"("proToolsSessionPath":null,"senderType":"assistant","modality":"voice","createdAt":0})");
    // A default companion prints every field as null, including rowid, which the entity itself
    // does not print.
    EXPECT_EQ(MessageDBCompanion{}.toString(),
              "MessageDBCompanion(id: null, content: null, openAiSessionId: null, proToolsSessionName: null, "
              "proToolsSessionPath: null, senderType: null, modality: null, createdAt: null, rowid: null)");
}
