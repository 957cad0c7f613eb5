/*
 * Drives the chat text screen through real key presses and mouse clicks in a QML window, with fake
 * message, profile and orchestrator repositories standing behind a real TextCubit. The fixture's
 * creator hook builds the cubit when the screen's BlocScope asks for it and keeps a guarded
 * pointer to it. Each test first pushes a session list through showChat, which ends loading and
 * focuses the field. Tests then check what reached the orchestrator fake, the field's text and the
 * list model's signals.
 */
#include "ChatFakes.h"
#include "presentation/desktop/AccountFakes.h"

#include "presentation/PresentationModule.h"
#include "presentation/bloc_hooks/BlocScope.h"
#include "presentation/text/MessageList.h"
#include "presentation/text/TextCubit.h"

#include "support/TestSupport.h"
#include "support/presentation/QmlScreenTest.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The Loader is bound to the window's shown property, so setting shown to false destroys the
// TextScreen and with it the cubit that the BlocScope created.
const char* kScreen = R"(
import QtQuick
import Tandrel.Presentation

Window {
    width: 960; height: 600; visible: true
    property bool shown: true
    BlocScope {
        anchors.fill: parent
        bindsFactory: true
        Loader {
            anchors.fill: parent
            active: shown
            sourceComponent: TextScreen { objectName: "textScreen" }
        }
    }
}
)";

// Real key presses, one character at a time (QTest types strings only into widgets).
void typeText(QWindow* window, const char* text)
{
    // Sends one key click per byte until the terminating NUL, so only single-byte characters type
    // as intended.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// Each test gets fresh fakes, because the member initialisers run again for every test object.
class TextScreenTest : public QmlScreenTest {
protected:
    void SetUp() override
    {
        // Only the type name TextCubit gets a cubit and any other name gets nullptr; the cubit is
        // also kept in the QPointer so tests can reach it and see when it is gone.
        BlocScope::setCreator([this](const QString& type) -> BlocBase* {
            if (type != "TextCubit")
                return nullptr;
            auto* created = new TextCubit(repository, profiles, orchestrator);
            cubit = created;
            return created;
        });
        // The window must be active, and events processed, before key clicks can reach the focused
        // field.
        ASSERT_TRUE(createWindow(kScreen, "TextScreen.qml"));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        tandrel::test::processEvents();
    }
    void TearDown() override
    {
        // The window closes before the creator is cleared, so the screen is torn down while the
        // hook that built its cubit is still set.
        closeWindow();
        BlocScope::setCreator({});
        // Any QML warning collected during the test fails it here.
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
    }
    // The first session list ends the loading and shows the field.
    void showChat(std::vector<Message> history = {})
    {
        // History is pushed before the session list, so the messages are already waiting when the
        // session list ends the loading.
        repository->messages.push(std::move(history));
        repository->sessions.push({{"session-1", std::chrono::system_clock::now()}});
        // The field shows up before it takes focus, so both are awaited in turn; typing before
        // focus would go nowhere.
        ASSERT_TRUE(tandrel::test::waitUntil([&] { return visualItem("messageField") != nullptr; }));
        field = visualItem("messageField");
        ASSERT_TRUE(tandrel::test::waitUntil([&] { return field->hasActiveFocus(); }));
    }
    QString fieldText() const { return field->property("text").toString(); }

    std::shared_ptr<FakeMessageRepository> repository = std::make_shared<FakeMessageRepository>();
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    std::shared_ptr<FakeOrchestratorAgentRepository> orchestrator = std::make_shared<FakeOrchestratorAgentRepository>();
    // Turns null once the cubit is deleted, which lets the first test accept either a deleted or a
    // closed cubit.
    QPointer<TextCubit> cubit;
    QQuickItem* field = nullptr;
};

TEST_F(TextScreenTest, TextModalityWhileShownAndVoiceAfter)
{
    // Creating the screen alone has already set the text modality once.
    EXPECT_EQ(orchestrator->modalities, std::vector<AgentModality>{AgentModality::text});
    window->setProperty("shown", false);
    // The loader lets its item go on the next turn of the loop.
    tandrel::test::waitUntil([&] {
        // Deferred deletes are flushed on each poll, because the Loader's item, and the modality
        // switch with it, only goes on a later loop turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return orchestrator->modalities.size() == 2;
    });
    EXPECT_EQ(orchestrator->modalities, (std::vector<AgentModality>{AgentModality::text, AgentModality::voice}));
    EXPECT_TRUE(cubit.isNull() || cubit->isClosed());
}

TEST_F(TextScreenTest, ThePlaceholderShowsUntilTheFirstSessionList)
{
    EXPECT_TRUE(visualItem("loadingPlaceholder")->isVisible());
    EXPECT_EQ(visualItem("loadingPlaceholder")->property("text").toString(), "Select a conversation to start chatting");
    EXPECT_FALSE(visualItem("messageField"));
    EXPECT_FALSE(visualItem("messageList"));
    repository->sessions.push({});
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return visualItem("messageField") != nullptr; }));
    EXPECT_FALSE(visualItem("loadingPlaceholder")->isVisible());
    EXPECT_TRUE(visualItem("messageList"));
}

// An enabled send shows the button at full opacity, a disabled one at 0.5.
TEST_F(TextScreenTest, EnterSendsTheTextWithoutTheLineBreakAndEmptiesTheField)
{
    showChat();
    typeText(window.get(), "create a track");
    EXPECT_TRUE(cubit->isSendEnabled());
    EXPECT_EQ(visualItem("sendButton")->opacity(), 1.0);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(orchestrator->sent, std::vector<std::string>{"create a track"});
    EXPECT_EQ(fieldText(), "");
    EXPECT_FALSE(cubit->isSendEnabled());
    EXPECT_EQ(visualItem("sendButton")->opacity(), 0.5);
    // Enabled again, and focused for the next one.
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(field->hasActiveFocus());
}

TEST_F(TextScreenTest, AMessageTheConversationDidNotGetIsBackInTheFieldUnderANotice)
{
    showChat();
    EXPECT_FALSE(visualItem("connectionNotice")->isVisible());
    typeText(window.get(), "mute the drums");
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(fieldText(), "");

    // The fake reports the message as undelivered, and the screen puts its text back into the
    // emptied field.
    orchestrator->onUserMessageUndelivered("mute the drums");
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return fieldText() == "mute the drums"; }));
    EXPECT_TRUE(visualItem("connectionNotice")->isVisible());
    EXPECT_TRUE(visualItem("connectionNotice")->property("text").toString().startsWith("The assistant is reconnecting."));

    // Once the connection is back the notice hides, and pressing Return sends the restored text a
    // second time.
    orchestrator->onConnectionStateChanged(agents::OpenAiConnectionState::connected);
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return !visualItem("connectionNotice")->isVisible(); }));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(orchestrator->sent, (std::vector<std::string>{"mute the drums", "mute the drums"}));
}

TEST_F(TextScreenTest, KeysThatSendNothing)
{
    struct Case {
        const char* what;
        const char* typed;
        Qt::KeyboardModifiers modifiers;
        const char* fieldAfter;
    };
    // Each case gives the modifier held with Return and the field text expected afterwards: Shift
    // adds a newline, Control changes nothing, and spaces alone get a newline but send nothing.
    const std::vector<Case> cases{
        {"Shift+Enter breaks the line", "first", Qt::ShiftModifier, "first\n"},
        {"Control+Enter", "first", Qt::ControlModifier, "first"},
        {"spaces only", "   ", Qt::NoModifier, "   \n"},
    };
    showChat();
    for (const auto& c : cases) {
        typeText(window.get(), c.typed);
        QTest::keyClick(window.get(), Qt::Key_Return, c.modifiers);
        EXPECT_TRUE(orchestrator->sent.empty()) << c.what;
        EXPECT_EQ(fieldText(), c.fieldAfter) << c.what;
        // Empty the field for the next case.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        EXPECT_EQ(fieldText(), "") << c.what;
        EXPECT_FALSE(cubit->isSendEnabled()) << c.what;
    }
    // Typed and deleted again: Enter still sends nothing.
    typeText(window.get(), "ab");
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(orchestrator->sent.empty());
}

TEST_F(TextScreenTest, TheFieldIsDisabledDuringTheHandOver)
{
    showChat();
    std::optional<bool> enabledDuring;
    std::optional<QString> textDuring;
    // The hook runs inside the send call, so it records the field as it is during the hand-over:
    // disabled and already empty.
    orchestrator->onSend = [&] {
        enabledDuring = field->isEnabled();
        textDuring = fieldText();
    };
    typeText(window.get(), "play");
    // The click lands 5 pixels below the button's top, at its horizontal centre.
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      visualItem("sendButton")->mapToScene(QPointF(visualItem("sendButton")->width() / 2, 5)).toPoint());
    EXPECT_EQ(orchestrator->sent, std::vector<std::string>{"play"});
    ASSERT_TRUE(enabledDuring);
    EXPECT_FALSE(*enabledDuring);
    EXPECT_EQ(*textDuring, "");
    EXPECT_TRUE(field->isEnabled());
}

TEST_F(TextScreenTest, ANewMessageIsInsertedWithoutAResetAndTheViewKeepsItsPlace)
{
    profiles->publish(FakeUserProfileRepository::named("Jane Doe"));
    auto history = chatHistory(60);
    showChat(history);
    auto* list = visualItem("messageList");
    ASSERT_TRUE(list);
    auto* model = qobject_cast<MessageList*>(list->property("model").value<QObject*>());
    ASSERT_TRUE(model);
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return model->count() == 60; }));

    // Scrolled down into the history, looking at some message.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 30), Q_ARG(int, 1 /* ListView.Beginning */));
    tandrel::test::processEvents();
    const double contentY = list->property("contentY").toDouble();
    QQuickItem* looked = nullptr;
    // itemAt takes content coordinates, hence contentY + 10 to hit the top visible delegate.
    QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, looked), Q_ARG(qreal, 10),
                              Q_ARG(qreal, contentY + 10));
    ASSERT_TRUE(looked);
    const QString lookedId = looked->property("messageId").toString();
    const double lookedY = looked->mapToItem(list, QPointF(0, 0)).y();

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    history.insert(history.begin(), chatMessage("new", "Track created", MessageSenderType::assistant));
    repository->messages.push(history);
    ASSERT_TRUE(tandrel::test::waitUntil([&] { return model->count() == 61; }));
    tandrel::test::processEvents();

    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // The inserted range's first and last rows are both 0, so exactly one row went in at the top
    // instead of the model being reset.
    EXPECT_EQ(inserts[0][1].toInt(), 0);
    EXPECT_EQ(inserts[0][2].toInt(), 0);
    // The same delegate, at the same place on screen.
    EXPECT_EQ(looked->property("messageId").toString(), lookedId);
    // The delegate is unchanged and its on-screen y is too, so the view kept its place when the
    // row went in above it.
    EXPECT_DOUBLE_EQ(looked->mapToItem(list, QPointF(0, 0)).y(), lookedY);

    // Back at the top, the newest message shows first.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    tandrel::test::processEvents();
    QQuickItem* top = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, top), Q_ARG(int, 0));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->property("messageId").toString(), "new");
    // The user's avatar carries the profile's name.
    QQuickItem* userMessage = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, userMessage), Q_ARG(int, 2));
    ASSERT_TRUE(userMessage);
    EXPECT_EQ(userMessage->property("profileName").toString(), "Jane Doe");

    screenshot("text_chat_history.png");
}

TEST_F(TextScreenTest, ContentsAndNamesShowAsPlainText)
{
    profiles->publish(FakeUserProfileRepository::named("<i>Jane</i> Doe"));
    showChat({chatMessage("1", "<b>not bold</b> & <a href='x'>no link</a>", MessageSenderType::user, 0, "<u>Mix</u>"),
              chatMessage("2", "answer", MessageSenderType::assistant, 1)});
    auto* list = visualItem("messageList");
    QQuickItem* first = nullptr;
    ASSERT_TRUE(tandrel::test::waitUntil([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
        return first != nullptr;
    }));
    auto* content = findItem(first, "content");
    ASSERT_TRUE(content);
    // Text format 0 is plain text, so the markup in the content comes back unchanged instead of
    // being rendered.
    EXPECT_EQ(content->property("textFormat").toInt(), 0 /* Text.PlainText */);
    EXPECT_EQ(content->property("text").toString(), "<b>not bold</b> & <a href='x'>no link</a>");
    auto* session = findItem(first, "sessionName");
    EXPECT_TRUE(session->isVisible());
    EXPECT_EQ(session->property("textFormat").toInt(), 0);

    // An assistant message without a Pro Tools session shows no session name.
    QQuickItem* second = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, second), Q_ARG(int, 1));
    ASSERT_TRUE(second);
    // The second message was built without a session name, so its session label stays hidden.
    EXPECT_FALSE(findItem(second, "sessionName")->isVisible());
}

} // namespace
