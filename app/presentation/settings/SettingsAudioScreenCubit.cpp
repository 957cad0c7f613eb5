/*
 * Holds the audio settings page's state and exposes it to QML. onBind starts a single load of the
 * devices, selections, session folder and engine name from the repositories. The choose methods
 * pass a selection to a repository and then publish it in a new state. Each coroutine copies the
 * shared repository pointers and keeps a QPointer to the cubit. After its calls it checks whether
 * the cubit was destroyed or closed before reading or emitting state. The QML getters convert the
 * state's AudioDevice values into maps of id and name.
 */
#include "presentation/settings/SettingsAudioScreenCubit.h"

#include "core/async/Detached.h"
#include "core/paths/RealHome.h"

#include <QPointer>

namespace tandrel {

namespace {

// Used only by toString: an absent device prints "null", and a list prints as "[a, b]".
std::string deviceText(const std::optional<AudioDevice>& device)
{
    return device ? device->toString() : "null";
}

std::string devicesText(const std::vector<AudioDevice>& devices)
{
    std::string text = "[";
    for (std::size_t i = 0; i < devices.size(); ++i)
        text += (i ? ", " : "") + devices[i].toString();
    return text + "]";
}

QVariantMap deviceMap(const AudioDevice& device)
{
    return {{"id", QString::fromStdString(device.id)}, {"name", QString::fromStdString(device.name)}};
}

QVariantList deviceList(const std::vector<AudioDevice>& devices)
{
    QVariantList list;
    for (const auto& device : devices)
        list.append(deviceMap(device));
    return list;
}

// No selection becomes an invalid QVariant, which QML sees as undefined.
QVariant optionalDevice(const std::optional<AudioDevice>& device)
{
    return device ? QVariant(deviceMap(*device)) : QVariant();
}

// A holder that went while a repository call was running publishes nothing.
bool gone(const QPointer<SettingsAudioScreenCubit>& self)
{
    // A null QPointer means the cubit was destroyed. isClosed covers a cubit that still exists but
    // takes no more states.
    return !self || self->isClosed();
}

} // namespace

// Fields are printed in a fixed order, and the DAW type is prefixed with "DAWType.".
std::string toString(const SettingsAudioScreenState& state)
{
    return "SettingsAudioScreenState(inputDevices: " + devicesText(state.inputDevices)
           + ", outputDevices: " + devicesText(state.outputDevices)
           + ", selectedInputDevice: " + deviceText(state.selectedInputDevice)
           + ", selectedOutputDevice: " + deviceText(state.selectedOutputDevice)
           + ", sessionLocationPath: " + state.sessionLocationPath + ", dawType: DAWType."
           + std::string(enumName(state.dawType)) + ", dawAudioEngineName: " + state.dawAudioEngineName + ")";
}

SettingsAudioScreenCubit::SettingsAudioScreenCubit(std::shared_ptr<AudioDeviceRepository> audioDevices,
                                                   std::shared_ptr<ApplicationSettingsRepository> settings,
                                                   std::shared_ptr<DawInfoRepository> dawInfo)
    : Cubit(SettingsAudioScreenState{}),
      m_audioDevices(std::move(audioDevices)),
      m_settings(std::move(settings)),
      m_dawInfo(std::move(dawInfo))
{
}

void SettingsAudioScreenCubit::onBind()
{
    runDetached(load());
}

// The calls run one after another. Until the check below, only the local copies are used, so a
// cubit that goes away mid-load is never touched.
QCoro::Task<void> SettingsAudioScreenCubit::load()
{
    QPointer<SettingsAudioScreenCubit> self(this);
    // The repositories stay alive even if the page goes while a call runs.
    auto audioDevices = m_audioDevices;
    auto settings = m_settings;
    auto dawInfo = m_dawInfo;

    auto inputDevices = co_await audioDevices->getInputDevices();
    auto outputDevices = co_await audioDevices->getOutputDevices();
    auto selectedInput = co_await audioDevices->getSelectedInputDevice();
    auto selectedOutput = co_await audioDevices->getSelectedOutputDevice();
    auto sessionLocationPath = co_await settings->getSessionLocationPath();
    // The DAW type is fixed here and not read from any repository.
    const DAWType dawType = DAWType::protools;
    auto audioEngineName = dawInfo->audioEngineName();
    if (gone(self))
        co_return;

    // Starting from the current state keeps any field not set here. All results arrive in one
    // emit, so QML never sees a half-filled page.
    SettingsAudioScreenState next = self->state();
    next.inputDevices = std::move(inputDevices);
    next.outputDevices = std::move(outputDevices);
    next.selectedInputDevice = std::move(selectedInput);
    next.selectedOutputDevice = std::move(selectedOutput);
    next.sessionLocationPath = std::move(sessionLocationPath);
    next.dawType = dawType;
    next.dawAudioEngineName = std::move(audioEngineName);
    self->emitState(std::move(next));
}

// The device is copied so one copy moves into the repository and the other into the state.
// setInputDevice is not awaited: the selection is published as soon as the call returns.
QCoro::Task<void> SettingsAudioScreenCubit::onInputDeviceSelected(AudioDevice device)
{
    QPointer<SettingsAudioScreenCubit> self(this);
    auto audioDevices = m_audioDevices;
    AudioDevice chosen = device;
    audioDevices->setInputDevice(std::move(chosen));
    if (gone(self))
        co_return;
    self->emitState(copyWith(self->state(), &SettingsAudioScreenState::selectedInputDevice,
                             std::optional<AudioDevice>(std::move(device))));
}

QCoro::Task<void> SettingsAudioScreenCubit::onOutputDeviceSelected(AudioDevice device)
{
    QPointer<SettingsAudioScreenCubit> self(this);
    auto audioDevices = m_audioDevices;
    AudioDevice chosen = device;
    audioDevices->setOutputDevice(std::move(chosen));
    if (gone(self))
        co_return;
    self->emitState(copyWith(self->state(), &SettingsAudioScreenState::selectedOutputDevice,
                             std::optional<AudioDevice>(std::move(device))));
}

// The new path is published only after the repository stores it. If the cubit goes during the
// await, the path is stored but not published.
QCoro::Task<void> SettingsAudioScreenCubit::onSessionLocationPathChanged(std::string path)
{
    QPointer<SettingsAudioScreenCubit> self(this);
    auto settings = m_settings;
    std::string stored = path;
    co_await settings->setSessionLocationPath(std::move(stored));
    if (gone(self))
        co_return;
    self->emitState(copyWith(self->state(), &SettingsAudioScreenState::sessionLocationPath, std::move(path)));
}

// The index comes from QML and is checked first: -1, or 3 with three devices, returns without a
// call. The chosen device is copied into the coroutine's parameter, so later state changes do not
// affect it.
void SettingsAudioScreenCubit::chooseInputDevice(int index)
{
    const auto& devices = state().inputDevices;
    if (isClosed() || index < 0 || std::size_t(index) >= devices.size())
        return;
    runDetached(onInputDeviceSelected(devices[std::size_t(index)]));
}

void SettingsAudioScreenCubit::chooseOutputDevice(int index)
{
    const auto& devices = state().outputDevices;
    if (isClosed() || index < 0 || std::size_t(index) >= devices.size())
        return;
    runDetached(onOutputDeviceSelected(devices[std::size_t(index)]));
}

// A closed cubit ignores the request, so nothing is stored.
void SettingsAudioScreenCubit::chooseSessionLocationPath(const QString& path)
{
    if (isClosed())
        return;
    runDetached(onSessionLocationPathChanged(path.toStdString()));
}

QString SettingsAudioScreenCubit::defaultSessionFolder() const
{
    // Worked out once: the home folder does not move while the application runs.
    static const QString folder = QString::fromStdString(defaultSessionsFolder());
    // A function-local static is shared by every instance and built on the first call.
    return folder;
}

QVariantList SettingsAudioScreenCubit::inputDevices() const
{
    return deviceList(state().inputDevices);
}

QVariantList SettingsAudioScreenCubit::outputDevices() const
{
    return deviceList(state().outputDevices);
}

QVariant SettingsAudioScreenCubit::selectedInputDevice() const
{
    return optionalDevice(state().selectedInputDevice);
}

QVariant SettingsAudioScreenCubit::selectedOutputDevice() const
{
    return optionalDevice(state().selectedOutputDevice);
}

QString SettingsAudioScreenCubit::dawType() const
{
    const auto name = enumName(state().dawType);
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace tandrel
