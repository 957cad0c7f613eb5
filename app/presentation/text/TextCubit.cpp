/*
 * Holds the text chat's state and exposes it to QML as properties built from state() when read.
 * onBind marks sessions as loading, switches the orchestrator to text input and listens to five
 * streams: sessions, user profile, message history, connection state and undelivered messages.
 * Each handler copies the state current when it runs and replaces only its own fields. The view's
 * calls run through a guard that reports any exception instead of letting it reach QML. Sending
 * clears and locks the field, hands the trimmed text to the orchestrator, then unlocks the field
 * and emits the focus effect, and close undoes the modality and drops the subscriptions before the
 * base closes.
 */
#include "presentation/text/TextCubit.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/async/UncaughtErrors.h"
#include "core/messages/Mappers.h"
#include "core/messages/MessageRepository.h"
#include "core/repositories/UserProfileRepository.h"

#include <algorithm>

namespace tandrel {

namespace {

// Trims through QString so that onInputTextChanged and send() judge blank text the same way: the
// send button is enabled exactly when send() would find something to send.
std::string trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// What the view calls must not throw into QML (an input change racing the screen's close, say).
template <class F>
void guarded(F&& work)
{
    // An exception of any type is caught and passed to reportUncaughtError; the call then just
    // returns to QML.
    try {
        work();
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
}

// Prints an optional-like value through its own toString, or the word null when it is empty; with
// no profile the state prints "userProfile: null".
std::string optionalText(const auto& value)
{
    return value ? value->toString() : std::string("null");
}

template <class T>
std::string listText(const ImmutableList<T>& list)
{
    // Items are joined with ", " between them: items a and b give "[a, b]", and an empty list
    // gives "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + list[i].toString();
    return out + "]";
}

} // namespace

Json messageJson(const Message& message)
{
    // The same row form the store writes, so QML sees a message with the store's field names.
    return MessageDbMapper().toDb(message).toJson();
}

Json messageSessionJson(const MessageSession& session)
{
    return MessageSessionDbMapper().toDb(session).toJson();
}

std::string TextState::toString() const
{
    auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    // Flags print as true or false, and inputText is inserted as typed, without quotes.
    return "TextState(messages: " + listText(messages) + ", sessions: " + listText(sessions)
           + ", lastLoadedSession: " + optionalText(lastLoadedSession) + ", inputText: " + inputText
           + ", isSendEnabled: " + flag(isSendEnabled) + ", isInputEnabled: " + flag(isInputEnabled)
           + ", isLoadingSessions: " + flag(isLoadingSessions) + ", isLoadingMessages: " + flag(isLoadingMessages)
           + ", userProfile: " + optionalText(userProfile) + ")";
}

std::string toString(const TextEffect&)
{
    return "TextEffect.focusInputField()";
}

TextCubit::TextCubit(std::shared_ptr<MessageRepository> messageRepository,
                     std::shared_ptr<UserProfileRepository> userProfileRepository,
                     std::shared_ptr<agents::OrchestratorAgentRepository> orchestratorAgentRepository)
    : CubitWithEffects(TextState{}),
      m_messages(std::move(messageRepository)),
      m_profiles(std::move(userProfileRepository)),
      m_orchestrator(std::move(orchestratorAgentRepository))
{
}

TextCubit::~TextCubit() = default;

QVariantList TextCubit::messages() const
{
    QVariantList out;
    // The size is known up front, so the list is reserved once; every read converts the whole
    // history again.
    out.reserve(qsizetype(state().messages.size()));
    for (const auto& message : state().messages)
        out.append(jsonToVariantMap(messageJson(message)));
    return out;
}

QVariantList TextCubit::sessions() const
{
    QVariantList out;
    for (const auto& session : state().sessions)
        out.append(jsonToVariantMap(messageSessionJson(session)));
    return out;
}

QVariant TextCubit::lastLoadedSession() const
{
    const auto& session = state().lastLoadedSession;
    // Without a loaded session QML gets an invalid QVariant instead of a map.
    return session ? QVariant(jsonToVariantMap(messageSessionJson(*session))) : QVariant();
}

QVariant TextCubit::userProfile() const
{
    const auto& profile = state().userProfile;
    if (!profile)
        return {};
    // By the profile's own field names (its JSON form uses the backend's).
    auto text = [](const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); };
    // Optional fields that are absent come out as empty strings, so every key is always present.
    return QVariantMap{{"name", QString::fromStdString(profile->name)},
                       {"id", text(profile->id)},
                       {"email", text(profile->email)},
                       {"photoUrl", text(profile->photoUrl)}};
}

void TextCubit::onBind()
{
    // Loading is raised before any stream is listened to, so it is the first sessions delivery
    // that clears it.
    emitState(copyWith(state(), &TextState::isLoadingSessions, true));
    m_orchestrator->setAgentModality(AgentModality::text);

    // Each handler replaces only its own fields of the state current when it runs.
    m_sessionsSubscription = m_messages->getMessageSessionsStream().listen([this](const std::vector<MessageSession>& list) {
        // The delivered list is copied, then stable-sorted by updatedAt ascending (oldest first);
        // sessions with equal updatedAt keep the store's order.
        auto sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const MessageSession& a, const MessageSession& b) { return a.updatedAt < b.updatedAt; });
        // Reads state() when the event arrives, not at bind time, so fields set meanwhile by the
        // other handlers survive.
        auto next = state();
        next.sessions = ImmutableList<MessageSession>(std::move(sorted));
        next.isLoadingSessions = false;
        emitState(std::move(next));
    });
    m_profileSubscription = m_profiles->userProfileStream().listen([this](const std::optional<UserProfileData>& profile) {
        emitState(copyWith(state(), &TextState::userProfile, profile));
    });
    // The history is wrapped where the store builds it (its worker), so a new history of
    // thousands of messages reaches the event loop without a copy.
    auto histories = m_messages->getMessagesStream().map(
        [](std::vector<Message> list) { return ImmutableList<Message>(std::move(list)); });
    m_messagesSubscription = histories.listen([this](const ImmutableList<Message>& list) {
        emitState(copyWith(state(), &TextState::messages, list));
    });
    m_connectionSubscription = m_orchestrator->connectionStateStream().listen(
        [this](const agents::OpenAiConnectionState& value) { onConnectionStateChanged(value); });
    m_undeliveredSubscription =
        m_orchestrator->undeliveredMessageStream().listen([this](const std::string& text) { onUndelivered(text); });
}

void TextCubit::onConnectionStateChanged(agents::OpenAiConnectionState value)
{
    // Events that come once the cubit is closed are ignored.
    if (isClosed())
        return;
    // Connected clears the notice and disconnected sets it; any other state leaves the current
    // notice as it is.
    if (value == agents::OpenAiConnectionState::connected)
        setConnectionNotice({});
    else if (value == agents::OpenAiConnectionState::disconnected)
        setConnectionNotice(QStringLiteral("The assistant is not connected; it is reconnecting."));
}

void TextCubit::onUndelivered(const std::string& text)
{
    if (isClosed())
        return;
    // Whatever the user typed since stays; the message that did not go comes first.
    const std::string current = state().inputText;
    // The unsent text goes in front of what was typed since: "hi" back with "more" in the field
    // gives "hi\nmore", and with an empty field just "hi". Going through onInputTextChanged
    // recomputes isSendEnabled.
    onInputTextChanged(current.empty() ? text : text + "\n" + current);
    setConnectionNotice(QStringLiteral("The assistant is reconnecting. Your message was not sent: it is back in "
                                       "the field, send it again once the assistant is back."));
}

void TextCubit::setConnectionNotice(const QString& notice)
{
    // Setting the same notice again emits nothing, so repeated disconnects do not notify QML each
    // time.
    if (notice == m_connectionNotice)
        return;
    m_connectionNotice = notice;
    emit connectionNoticeChanged();
}

void TextCubit::onInputTextChanged(const QString& text)
{
    guarded([&] { onInputTextChanged(text.toStdString()); });
}

void TextCubit::onInputTextChanged(const std::string& text)
{
    auto next = state();
    next.inputText = text;
    // Whitespace-only text stays in the field as typed but disables send.
    next.isSendEnabled = !trimmed(text).empty();
    emitState(std::move(next));
}

void TextCubit::onSendMessageTap()
{
    guarded([this] { send(); });
}

void TextCubit::send()
{
    const std::string text = trimmed(state().inputText);
    // Blank text returns before any state change, so the field keeps its whitespace.
    if (text.empty())
        return;
    // The cleared, locked field is emitted before the hand-over, so the view shows it empty while
    // sendMessage runs.
    auto sending = state();
    sending.inputText.clear();
    sending.isSendEnabled = false;
    sending.isInputEnabled = false;
    emitState(std::move(sending));
    // The hand-over: the text goes to the orchestrator's stream of typed messages.
    m_orchestrator->sendMessage(text);
    // Applied to the current state, so only isInputEnabled changes from whatever the hand-over
    // left.
    emitState(copyWith(state(), &TextState::isInputEnabled, true));
    // The effect reaches QML through publishEffect as the focusInputField signal.
    emitEffect(FocusInputField{});
}

void TextCubit::close()
{
    // A second close is a no-op, so the modality is not switched twice.
    if (isClosed())
        return;
    // Voice comes back first, then no further stream events reach the handlers.
    m_orchestrator->setAgentModality(AgentModality::voice);
    m_sessionsSubscription.cancel();
    m_messagesSubscription.cancel();
    m_profileSubscription.cancel();
    m_connectionSubscription.cancel();
    m_undeliveredSubscription.cancel();
    CubitWithEffects::close();
}

} // namespace tandrel
