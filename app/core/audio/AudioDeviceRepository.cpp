/*
 * Keeps the chosen microphone and speaker and their mute flags, and publishes every change on
 * broadcast streams. init lists the media stack's devices once and picks each kind's device: the
 * saved id, then the system default, then the first. It publishes both choices; the setters later
 * publish and save the id. Every listing goes through listAll, which turns any failure into text
 * that devicesOf logs and maps to an empty list, so callers never see a listing raise. Device ids
 * persist through the preferences, while the mute flags live only in memory.
 */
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
    // An empty label gives a name from the id, so id "3" with no label becomes "Device 3".
    device.name = label.empty() ? "Device " + id : std::move(label);
    // This must come before the move below, which leaves id in an unspecified state.
    device.isDefault = id == "default";
    device.id = std::move(id);
    device.audioDeviceType = type;
    return device;
}

std::string AudioDevice::toString() const
{
    // Gives, for example, AudioDevice(name: Mic, id: default, audioDeviceType:
    // AudioDeviceType.input, isDefault: true).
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
    // A saved id that no longer appears in the listing falls through to the default rule, as if
    // nothing were saved.
    if (savedId) {
        const auto saved = std::find_if(devices.begin(), devices.end(),
                                        [&savedId](const AudioDevice& d) { return d.id == *savedId; });
        if (saved != devices.end())
            return *saved;
    }
    const auto system = std::find_if(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.isDefault; });
    if (system != devices.end())
        return *system;
    // Reached only when no device is marked default: the first of a non-empty list is chosen,
    // otherwise none.
    if (devices.empty())
        return std::nullopt;
    return devices.front();
}

QCoro::Task<std::vector<MediaDeviceInfo>> AudioDeviceEnumerator::enumerateDevicesAsync()
{
    co_return enumerateDevices();
}

QCoro::Task<AudioDeviceRepositoryImpl::Listing> AudioDeviceRepositoryImpl::listAll()
{
    Listing listing;
    try {
        // A missing enumerator is not raised to the caller; the catch below reports it like any
        // listing failure.
        if (!m_enumerator)
            throw StateError("No media device listing");
        // Held here: the listing may resume after the repository let go of it.
        auto enumerator = m_enumerator;
        auto listed = enumerator->enumerateDevicesAsync();
        listing.devices = co_await std::move(listed);
    } catch (const std::exception& error) {
        listing.failure = errorText(error);
    }
    co_return listing;
}

std::vector<AudioDevice> AudioDeviceRepositoryImpl::devicesOf(const Listing& listing, AudioDeviceType type)
{
    const bool input = type == AudioDeviceType::input;
    // Each call logs the failure once, so init, which calls this for both kinds, logs one failed
    // listing twice.
    if (listing.failure) {
        LogService::e(input ? "Failed to get input devices" : "Failed to get output devices", *listing.failure);
        return {};
    }
    // Entries of any other kind are skipped.
    const std::string kind = input ? "audioinput" : "audiooutput";
    std::vector<AudioDevice> devices;
    for (const auto& info : listing.devices)
        if (info.kind == kind)
            devices.push_back(AudioDevice::make(info.deviceId, info.label, type));
    return devices;
}

QCoro::Task<std::vector<AudioDevice>> AudioDeviceRepositoryImpl::listDevices(AudioDeviceType type)
{
    auto listing = listAll();
    const Listing listed = co_await std::move(listing);
    co_return devicesOf(listed, type);
}

QCoro::Task<void> AudioDeviceRepositoryImpl::init()
{
    LogService::i("AudioDeviceRepositoryImpl init");
    // A missing key leaves the choice to the default rule in preferredDevice.
    const std::optional<std::string> savedInputId = m_preferences->getString(inputDeviceKey);
    const std::optional<std::string> savedOutputId = m_preferences->getString(outputDeviceKey);
    // One listing serves both kinds.
    auto listing = listAll();
    const Listing listed = co_await std::move(listing);
    const std::vector<AudioDevice> inputs = devicesOf(listed, AudioDeviceType::input);
    const std::vector<AudioDevice> outputs = devicesOf(listed, AudioDeviceType::output);

    // Published even when it is none, so subscribers also see an empty choice.
    m_input = preferredDevice(inputs, savedInputId);
    m_inputStream.add(m_input);
    m_output = preferredDevice(outputs, savedOutputId);
    m_outputStream.add(m_output);
    LogService::i("AudioDeviceRepositoryImpl initialized with input: " + nameOrNull(m_input)
                  + ", output: " + nameOrNull(m_output));
}

QCoro::Task<std::vector<AudioDevice>> AudioDeviceRepositoryImpl::getInputDevices()
{
    return listDevices(AudioDeviceType::input);
}

QCoro::Task<std::vector<AudioDevice>> AudioDeviceRepositoryImpl::getOutputDevices()
{
    return listDevices(AudioDeviceType::output);
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedInputDevice()
{
    return selectedDevice(AudioDeviceType::input);
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::getSelectedOutputDevice()
{
    return selectedDevice(AudioDeviceType::output);
}

QCoro::Task<std::optional<AudioDevice>> AudioDeviceRepositoryImpl::selectedDevice(AudioDeviceType type)
{
    // Copied before any suspension. The fallback below is only returned; it is never stored in
    // m_input or m_output and never published.
    std::optional<AudioDevice> chosen = type == AudioDeviceType::input ? m_input : m_output;
    if (chosen)
        co_return chosen;
    auto listing = listDevices(type);
    const std::vector<AudioDevice> devices = co_await std::move(listing);
    co_return preferredDevice(devices, std::nullopt);
}

QCoro::Task<bool> AudioDeviceRepositoryImpl::isInputMuted()
{
    const bool muted = m_inputMuted;
    co_return muted;
}

void AudioDeviceRepositoryImpl::setInputDevice(AudioDevice device)
{
    LogService::i("Setting input device: " + device.name);
    // The id is copied before the device is moved. Saving comes last, so a failing save raises
    // after the choice was already stored and published.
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
    // The log line is written on every call, repeated values included; only a real change is
    // published.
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
