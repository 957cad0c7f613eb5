#include "core/audio/AudioDeviceRepository.h"

#include <algorithm>

namespace tandrel {

AudioDevice AudioDevice::make(std::string id, std::string label)
{
    std::string name = label.empty() ? "Device " + id : std::move(label);
    return AudioDevice{std::move(id), std::move(name)};
}

AudioDeviceRepositoryImpl::AudioDeviceRepositoryImpl(std::shared_ptr<AudioDeviceEnumerator> enumerator)
    : m_enumerator(std::move(enumerator))
{
}

std::optional<AudioDevice> AudioDeviceRepositoryImpl::preferredDevice(const std::vector<AudioDevice>& devices,
                                                                      const std::optional<std::string>& savedId)
{
    const auto withId = [&devices](const std::string& id) -> std::optional<AudioDevice> {
        const auto found = std::find_if(devices.begin(), devices.end(), [&id](const AudioDevice& d) { return d.id == id; });
        if (found == devices.end())
            return std::nullopt;
        return *found;
    };
    if (savedId)
        if (auto device = withId(*savedId))
            return device;
    if (auto device = withId("default"))
        return device;
    if (devices.empty())
        return std::nullopt;
    return devices.front();
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedInputDevice()
{
    if (m_input)
        co_return m_input;
    co_return preferredDevice(m_enumerator ? m_enumerator->inputDevices() : std::vector<AudioDevice>{}, m_savedInputId);
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedOutputDevice()
{
    if (m_output)
        co_return m_output;
    co_return preferredDevice(m_enumerator ? m_enumerator->outputDevices() : std::vector<AudioDevice>{},
                              m_savedOutputId);
}

QCoro::Task<bool> AudioDeviceRepositoryImpl::isInputMuted() { co_return m_inputMuted; }

void AudioDeviceRepositoryImpl::selectInputDevice(std::optional<AudioDevice> device)
{
    m_input = device;
    if (device)
        m_savedInputId = device->id;
    m_inputStream.add(std::move(device));
}

void AudioDeviceRepositoryImpl::selectOutputDevice(std::optional<AudioDevice> device)
{
    m_output = device;
    if (device)
        m_savedOutputId = device->id;
    m_outputStream.add(std::move(device));
}

void AudioDeviceRepositoryImpl::setInputMuted(bool muted)
{
    if (std::exchange(m_inputMuted, muted) != muted)
        m_inputMutedStream.add(muted);
}

void AudioDeviceRepositoryImpl::setOutputMuted(bool muted)
{
    if (std::exchange(m_outputMuted, muted) != muted)
        m_outputMutedStream.add(muted);
}

void AudioDeviceRepositoryImpl::setSavedDeviceIds(std::optional<std::string> inputId,
                                                  std::optional<std::string> outputId)
{
    m_savedInputId = std::move(inputId);
    m_savedOutputId = std::move(outputId);
}

} // namespace tandrel
