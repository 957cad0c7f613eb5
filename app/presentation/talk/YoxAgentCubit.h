#pragma once

#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/talk/YoxAgentState.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/account/AuthRepository.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/repositories/AppPermissionRepository.h"
#include "core/streams/Subscription.h"
#include "daw/connection/DAWConnectionController.h"
#include "realtime/service/OpenAiService.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace tandrel {

// The application-wide holder of the voice agent: asks for the permissions, prepares the audio
// devices, connects the conversation while an account is signed in, and follows the connection,
// orchestrator and mute sources.
class YoxAgentCubit : public Cubit<YoxAgentState> {
    Q_OBJECT
    Q_PROPERTY(bool isMicrophoneMuted READ isMicrophoneMuted NOTIFY isMicrophoneMutedChanged)
    Q_PROPERTY(bool isSpeakerMuted READ isSpeakerMuted NOTIFY isSpeakerMutedChanged)
    // Value names: "disconnected", "connecting", "connected".
    Q_PROPERTY(QString openAiConnectionState READ openAiConnectionState NOTIFY openAiConnectionStateChanged)
    Q_PROPERTY(QString dawConnectionState READ dawConnectionState NOTIFY dawConnectionStateChanged)
    // "idle" or "runningSubAgent".
    Q_PROPERTY(QString orchestratorAgentState READ orchestratorAgentState NOTIFY orchestratorAgentStateChanged)

public:
    YoxAgentCubit(std::shared_ptr<realtime::OpenAiService> openAiService,
                  std::shared_ptr<agents::OrchestratorAgentRepository> orchestratorAgentRepository,
                  std::shared_ptr<DAWConnectionController> dawConnectionController,
                  std::shared_ptr<AudioDeviceRepository> audioDeviceRepository,
                  std::shared_ptr<AppPermissionRepository> appPermissionRepository,
                  std::shared_ptr<AuthRepository> authRepository);
    ~YoxAgentCubit() override;

    bool isMicrophoneMuted() const { return state().isMicrophoneMuted; }
    bool isSpeakerMuted() const { return state().isSpeakerMuted; }
    QString openAiConnectionState() const;
    QString dawConnectionState() const;
    QString orchestratorAgentState() const;
    QString stateTypeName() const override { return QStringLiteral("YoxAgentState"); }

    // Starts `start` without waiting for it.
    void onBind() override;
    // Permissions, devices, then the sign-in status; the connect waits for both.
    QCoro::Task<void> start();

    // The state follows the repository's mute streams; these only ask.
    Q_INVOKABLE void onMuteSpeakerClick();
    Q_INVOKABLE void onUnmuteSpeakerClick();
    Q_INVOKABLE void onMuteMicrophoneClick();
    Q_INVOKABLE void onUnmuteMicrophoneClick();

    void close() override;

signals:
    void isMicrophoneMutedChanged();
    void isSpeakerMutedChanged();
    void openAiConnectionStateChanged();
    void dawConnectionStateChanged();
    void orchestratorAgentStateChanged();

private:
    void onAuthStatus(const AuthStatus& status);
    void followSources();
    QCoro::Task<void> connectWhileSignedIn();
    QCoro::Task<void> signOut();
    template <class T>
    void publish(T YoxAgentState::*field, T value);
    void setMuted(bool input, bool muted);

    std::shared_ptr<realtime::OpenAiService> m_openAiService;
    std::shared_ptr<agents::OrchestratorAgentRepository> m_orchestratorAgentRepository;
    std::shared_ptr<DAWConnectionController> m_dawConnectionController;
    std::shared_ptr<AudioDeviceRepository> m_audioDeviceRepository;
    std::shared_ptr<AppPermissionRepository> m_appPermissionRepository;
    std::shared_ptr<AuthRepository> m_authRepository;

    Subscription m_statusSubscription;
    std::array<Subscription, 5> m_sourceSubscriptions;
    // The latest status; a connect that returns finds out from it whether the account left
    // meanwhile.
    bool m_signedIn = false;
};

} // namespace tandrel
