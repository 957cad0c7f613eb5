#pragma once

#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/text/TextState.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace tandrel {

class MessageRepository;
class UserProfileRepository;
namespace agents {
class OrchestratorAgentRepository;
enum class OpenAiConnectionState;
}

// The text chat's holder. While it lives the orchestrator takes typed input: binding switches the
// agent modality to text, closing switches it back to voice.
class TextCubit : public CubitWithEffects<TextState, TextEffect> {
    Q_OBJECT
    // The lists are read by the message model (MessageList) from state(); these views of them
    // are built only when read.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY sessionsChanged)
    Q_PROPERTY(QVariant lastLoadedSession READ lastLoadedSession NOTIFY lastLoadedSessionChanged)
    Q_PROPERTY(QString inputText READ inputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isSendEnabled READ isSendEnabled NOTIFY isSendEnabledChanged)
    Q_PROPERTY(bool isInputEnabled READ isInputEnabled NOTIFY isInputEnabledChanged)
    Q_PROPERTY(bool isLoadingSessions READ isLoadingSessions NOTIFY isLoadingSessionsChanged)
    Q_PROPERTY(bool isLoadingMessages READ isLoadingMessages NOTIFY isLoadingMessagesChanged)
    // The profile as a map, or null without one.
    Q_PROPERTY(QVariant userProfile READ userProfile NOTIFY userProfileChanged)
    // Empty while the conversation is up; otherwise why a message may not go right now.
    Q_PROPERTY(QString connectionNotice READ connectionNotice NOTIFY connectionNoticeChanged)

public:
    TextCubit(std::shared_ptr<MessageRepository> messageRepository,
              std::shared_ptr<UserProfileRepository> userProfileRepository,
              std::shared_ptr<agents::OrchestratorAgentRepository> orchestratorAgentRepository);
    ~TextCubit() override;

    QVariantList messages() const;
    QVariantList sessions() const;
    QVariant lastLoadedSession() const;
    QString inputText() const { return QString::fromStdString(state().inputText); }
    bool isSendEnabled() const { return state().isSendEnabled; }
    bool isInputEnabled() const { return state().isInputEnabled; }
    bool isLoadingSessions() const { return state().isLoadingSessions; }
    bool isLoadingMessages() const { return state().isLoadingMessages; }
    QVariant userProfile() const;
    QString connectionNotice() const { return m_connectionNotice; }
    QString stateTypeName() const override { return QStringLiteral("TextState"); }
    QString effectTypeName() const override { return QStringLiteral("TextEffect"); }

    // Text modality, then the sessions, the profile and the messages.
    void onBind() override;
    Q_INVOKABLE void onInputTextChanged(const QString& text);
    void onInputTextChanged(const std::string& text);
    // Sends the trimmed text; blank text is never sent.
    Q_INVOKABLE void onSendMessageTap();
    // Voice modality again, then the subscriptions go, then effects and state close.
    void close() override;

signals:
    void messagesChanged();
    void sessionsChanged();
    void lastLoadedSessionChanged();
    void inputTextChanged();
    void isSendEnabledChanged();
    void isInputEnabledChanged();
    void isLoadingSessionsChanged();
    void isLoadingMessagesChanged();
    void userProfileChanged();
    void connectionNoticeChanged();
    // The effect.
    void focusInputField();

protected:
    void publishEffect(const TextEffect&) override { emit focusInputField(); }

private:
    void send();
    void onConnectionStateChanged(agents::OpenAiConnectionState state);
    // A typed message the conversation never got goes back into the field.
    void onUndelivered(const std::string& text);
    void setConnectionNotice(const QString& notice);

    std::shared_ptr<MessageRepository> m_messages;
    std::shared_ptr<UserProfileRepository> m_profiles;
    std::shared_ptr<agents::OrchestratorAgentRepository> m_orchestrator;
    Subscription m_sessionsSubscription;
    Subscription m_profileSubscription;
    Subscription m_messagesSubscription;
    Subscription m_connectionSubscription;
    Subscription m_undeliveredSubscription;
    QString m_connectionNotice;
};

} // namespace tandrel
