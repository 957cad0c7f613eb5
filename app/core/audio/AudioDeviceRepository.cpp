#include "core/audio/AudioDeviceRepository.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/preferences/PreferencesStore.h"

#include <algorithm>
#include <utility>

namespace tandrel {

namespace {

std::string flagText(bool flag) { return flag ? "true" : "false"; }

std::string nameOrNull(const std::optional<AudioDevice>& device) { return device ? device->name : "null"; }

} // namespace

AudioDevice AudioDevice::make(std::string id, std::string label, AudioDeviceType type)
{
    AudioDevice device;
    device.name = label.empty() ? "Device " + id : std::move(label);
    device.isDefault = id == "default";
    device.id = std::move(id);
    device.audioDeviceType = type;
    return device;
}

std::string AudioDevice::toString() const
{
    return "AudioDevice(name: " + name + ", id: " + id + ", audioDeviceType: "
           + std::string(enumTypeName(audioDeviceType)) + "." + std::string(enumName(audioDeviceType))
           + ", isDefault: " + flagText(isDefault) + ")";
}

AudioDeviceRepositoryImpl::AudioDeviceRepositoryImpl(std::shared_ptr<AudioDeviceEnumerator> enumerator,
                                                     std::shared_ptr<PreferencesStore> preferences)
    : m_enumerator(std::move(enumerator)), m_preferences(std::move(preferences))
{
}

std::optional<AudioDevice> AudioDeviceRepositoryImpl::preferredDevice(const std::vector<AudioDevice>& devices,
                                                                      const std::optional<std::string>& savedId)
{
    if (savedId) {
        const auto saved = std::find_if(devices.begin(), devices.end(),
                                        [&savedId](const AudioDevice& d) { return d.id == *savedId; });
        if (saved != devices.end())
            return *saved;
    }
    const auto system = std::find_if(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.isDefault; });
    if (system != devices.end())
        return *system;
    if (devices.empty())
        return std::nullopt;
    return devices.front();
}

std::vector<AudioDevice> AudioDeviceRepositoryImpl::listDevices(AudioDeviceType type)
{
    const bool input = type == AudioDeviceType::input;
    const std::string kind = input ? "audioinput" : "audiooutput";
    try {
        if (!m_enumerator)
            throw StateError("No media device listing");
        std::vector<AudioDevice> devices;
        for (const auto& info : m_enumerator->enumerateDevices())
            if (info.kind == kind)
                devices.push_back(AudioDevice::make(info.deviceId, info.label, type));
        return devices;
    } catch (const std::exception& error) {
        LogService::e(input ? "Failed to get input devices" : "Failed to get output devices", errorText(error));
        return {};
    }
}

QCoro::Task<void> AudioDeviceRepositoryImpl::init()
{
    LogService::i("AudioDeviceRepositoryImpl init");
    const std::optional<std::string> savedInputId = m_preferences->getString(inputDeviceKey);
    const std::optional<std::string> savedOutputId = m_preferences->getString(outputDeviceKey);
    const std::vector<AudioDevice> inputs = listDevices(AudioDeviceType::input);
    const std::vector<AudioDevice> outputs = listDevices(AudioDeviceType::output);

    m_input = preferredDevice(inputs, savedInputId);
    m_inputStream.add(m_input);
    m_output = preferredDevice(outputs, savedOutputId);
    m_outputStream.add(m_output);
    LogService::i("AudioDeviceRepositoryImpl initialized with input: " + nameOrNull(m_input)
                  + ", output: " + nameOrNull(m_output));
    co_return;
}

QCoro::Task<std::vector<AudioDevice>> AudioDeviceRepositoryImpl::getInputDevices()
{
    co_return listDevices(AudioDeviceType::input);
}

QCoro::Task<std::vector<AudioDevice>> AudioDeviceRepositoryImpl::getOutputDevices()
{
    co_return listDevices(AudioDeviceType::output);
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedInputDevice()
{
    std::optional<AudioDevice> device = m_input ? m_input : preferredDevice(listDevices(AudioDeviceType::input), std::nullopt);
    co_return device;
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedOutputDevice()
{
    std::optional<AudioDevice> device =
        m_output ? m_output : preferredDevice(listDevices(AudioDeviceType::output), std::nullopt);
    co_return device;
}

QCoro::Task<bool> AudioDeviceRepositoryImpl::isInputMuted()
{
    const bool muted = m_inputMuted;
    co_return muted;
}

void AudioDeviceRepositoryImpl::setInputDevice(AudioDevice device)
{
    LogService::i("Setting input device: " + device.name);
    const std::string id = device.id;
    m_input = std::move(device);
    m_inputStream.add(m_input);
    m_preferences->setString(inputDeviceKey, id);
}

void AudioDeviceRepositoryImpl::setOutputDevice(AudioDevice device)
{
    LogService::i("Setting output device: " + device.name);
    const std::string id = device.id;
    m_output = std::move(device);
    m_outputStream.add(m_output);
    m_preferences->setString(outputDeviceKey, id);
}

void AudioDeviceRepositoryImpl::setInputMuted(bool muted)
{
    LogService::i("Setting input muted: " + flagText(muted));
    // Listeners (the voice connection, the mute buttons) act on changes only.
    if (std::exchange(m_inputMuted, muted) != muted)
        m_inputMutedStream.add(muted);
}

void AudioDeviceRepositoryImpl::setOutputMuted(bool muted)
{
    LogService::i("Setting output muted: " + flagText(muted));
    if (std::exchange(m_outputMuted, muted) != muted)
        m_outputMutedStream.add(muted);
}

} // namespace tandrel
