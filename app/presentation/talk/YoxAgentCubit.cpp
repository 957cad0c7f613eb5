/*
 * Runs the voice agent holder's lifecycle. Binding starts a coroutine that asks for permissions,
 * initialises the audio devices and then listens to the sign-in status. Each status either
 * subscribes to the five state sources and starts a connect, or signs the service out. Source
 * values reach the state through publish, which replaces one field. Mute clicks only ask the
 * device repository, and the result comes back through its streams. close cancels every
 * subscription before the base close.
 */
#include "presentation/talk/YoxAgentCubit.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <QPointer>

namespace tandrel {

namespace {

template <class E>
QString nameOf(E value)
{
    // The enum's table name becomes a QString for the string properties; its size is passed
    // explicitly because a string_view need not end in a null.
    return QString::fromUtf8(enumName(value).data(), qsizetype(enumName(value).size()));
}

} // namespace

YoxAgentCubit::YoxAgentCubit(std::shared_ptr<realtime::OpenAiService> openAiService,
                             std::shared_ptr<agents::OrchestratorAgentRepository> orchestratorAgentRepository,
                             std::shared_ptr<DAWConnectionController> dawConnectionController,
                             std::shared_ptr<AudioDeviceRepository> audioDeviceRepository,
                             std::shared_ptr<AppPermissionRepository> appPermissionRepository,
                             std::shared_ptr<AuthRepository> authRepository)
    : Cubit(YoxAgentState{}),
      m_openAiService(std::move(openAiService)),
      m_orchestratorAgentRepository(std::move(orchestratorAgentRepository)),
      m_dawConnectionController(std::move(dawConnectionController)),
      m_audioDeviceRepository(std::move(audioDeviceRepository)),
      m_appPermissionRepository(std::move(appPermissionRepository)),
      m_authRepository(std::move(authRepository))
{
}

YoxAgentCubit::~YoxAgentCubit() = default;

QString YoxAgentCubit::openAiConnectionState() const
{
    return nameOf(state().openAiConnectionState);
}

QString YoxAgentCubit::dawConnectionState() const
{
    return nameOf(state().dawConnectionState);
}

QString YoxAgentCubit::orchestratorAgentState() const
{
    return nameOf(state().orchestratorAgentState);
}

void YoxAgentCubit::onBind()
{
    // The task runs detached: onBind returns at once, and the state keeps its defaults until the
    // sources report.
    runDetached(start());
}

QCoro::Task<void> YoxAgentCubit::start()
{
    // The QPointer turns null if the cubit is destroyed while suspended, and the shared_ptr copies
    // keep both repositories alive for the rest of the coroutine even then.
    QPointer<YoxAgentCubit> self(this);
    auto permissions = m_appPermissionRepository;
    auto devices = m_audioDeviceRepository;
    // The answer is not read: a refusal does not stop the start, and neither does a broken
    // channel to the host, or nothing would ever connect.
    try {
        // The task is awaited inside the try, so a failed permission request is only logged.
        // devices->init below has no such guard, and its failure propagates out of start.
        auto request = permissions->requestAndWaitForPermissions();
        co_await std::move(request);
    } catch (const std::exception& error) {
        LogService::e("Permission request failed", errorText(error));
    } catch (...) {
        LogService::e("Permission request failed");
    }
    // Both checks follow each await: if the cubit was destroyed or closed meanwhile, no status
    // subscription is made.
    if (!self || isClosed())
        co_return;
    auto init = devices->init();
    co_await std::move(init);
    if (!self || isClosed())
        co_return;
    // The status stream is listened to only after both awaits, so no connect begins before the
    // devices are initialised; the lambda captures this, and close cancels it.
    m_statusSubscription = m_authRepository->statusStream().listen([this](const AuthStatus& status) { onAuthStatus(status); });
}

void YoxAgentCubit::onAuthStatus(const AuthStatus& status)
{
    // The flag is set before either task starts, so a connect already in flight sees the latest
    // status when it returns.
    m_signedIn = isAuthorized(status);
    if (m_signedIn) {
        // Every signed-in status re-subscribes the sources and starts a new connect, even if it
        // repeats the previous status.
        followSources();
        runDetached(connectWhileSignedIn());
    } else {
        runDetached(signOut());
    }
}

void YoxAgentCubit::followSources()
{
    // Cancelling first means that repeated sign-ins leave one listener per source instead of
    // stacking them.
    for (auto& subscription : m_sourceSubscriptions)
        subscription.cancel();
    m_sourceSubscriptions[0] = m_dawConnectionController->connectionState().listen(
        [this](DAWConnectionState value) { publish(&YoxAgentState::dawConnectionState, value); });
    m_sourceSubscriptions[1] = m_orchestratorAgentRepository->orchestratorAgentStateStream().listen(
        [this](agents::OrchestratorAgentState value) { publish(&YoxAgentState::orchestratorAgentState, value); });
    m_sourceSubscriptions[2] = m_openAiService->openAiConnectionState().listen(
        [this](agents::OpenAiConnectionState value) { publish(&YoxAgentState::openAiConnectionState, value); });
    m_sourceSubscriptions[3] = m_audioDeviceRepository->isInputMutedStream().listen(
        [this](bool value) { publish(&YoxAgentState::isMicrophoneMuted, value); });
    m_sourceSubscriptions[4] = m_audioDeviceRepository->isOutputMutedStream().listen(
        [this](bool value) { publish(&YoxAgentState::isSpeakerMuted, value); });
}

QCoro::Task<void> YoxAgentCubit::connectWhileSignedIn()
{
    QPointer<YoxAgentCubit> self(this);
    auto service = m_openAiService;
    // The service is held through a local copy, so the awaits do not depend on the cubit; only the
    // signed-out check goes through self.
    auto connecting = service->connect();
    co_await std::move(connecting);
    // A connect can take minutes; if the account signed out meanwhile, the conversation (and its
    // microphone) must not stay open.
    if (self && !self->m_signedIn) {
        LogService::i("Signed out while connecting; disconnecting");
        auto signingOut = service->signOut();
        co_await std::move(signingOut);
    }
}

QCoro::Task<void> YoxAgentCubit::signOut()
{
    // Not only the conversation: the client secret and its refresh end with the account.
    auto service = m_openAiService;
    auto signingOut = service->signOut();
    co_await std::move(signingOut);
}

template <class T>
void YoxAgentCubit::publish(T YoxAgentState::*field, T value)
{
    // Values arriving after close are dropped. Otherwise one field is replaced: a true from the
    // input mute stream gives the current state with isMicrophoneMuted set to true.
    if (isClosed())
        return;
    emitState(copyWith(state(), field, value));
}

void YoxAgentCubit::setMuted(bool input, bool muted)
{
    // Called from QML: a failing repository leaves the state as it is and stays on this side.
    try {
        // Only std::exception is caught; the mute streams, not this call, update the state.
        if (input)
            m_audioDeviceRepository->setInputMuted(muted);
        else
            m_audioDeviceRepository->setOutputMuted(muted);
    } catch (const std::exception& error) {
        LogService::e(input ? "Setting the microphone mute failed" : "Setting the speaker mute failed", errorText(error));
    }
}

void YoxAgentCubit::onMuteSpeakerClick()
{
    setMuted(false, true);
}

void YoxAgentCubit::onUnmuteSpeakerClick()
{
    setMuted(false, false);
}

void YoxAgentCubit::onMuteMicrophoneClick()
{
    setMuted(true, true);
}

void YoxAgentCubit::onUnmuteMicrophoneClick()
{
    setMuted(true, false);
}

void YoxAgentCubit::close()
{
    // Both the status stream and all five sources are cancelled, so none of their lambdas, each
    // capturing this, runs after the base close.
    m_statusSubscription.cancel();
    for (auto& subscription : m_sourceSubscriptions)
        subscription.cancel();
    Cubit::close();
}

} // namespace tandrel
