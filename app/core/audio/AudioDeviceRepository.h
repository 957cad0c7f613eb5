#pragma once

#include "core/audio/AudioDevice.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

class PreferencesStore;

// The process-wide audio-device settings: the chosen microphone and speaker and their mute
// flags (microphone muted at start, speaker not). Choices survive restarts through the
// preferences; mute flags do not.
class AudioDeviceRepository {
public:
    virtual ~AudioDeviceRepository() = default;

    // Selects and publishes the preferred input and output (the saved id, else "default", else
    // the first).
    virtual QCoro::Task<void> init() = 0;

    // The listing's devices of each kind; an empty list when the media stack cannot list.
    virtual QCoro::Task<std::vector<AudioDevice>> getInputDevices() = 0;
    virtual QCoro::Task<std::vector<AudioDevice>> getOutputDevices() = 0;

    // The current choice, else the preferred device of a fresh listing without a saved id
    // ("default", else the first), which is neither kept nor published; none without devices.
    virtual QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() = 0;
    virtual QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() = 0;
    virtual QCoro::Task<bool> isInputMuted() = 0;
    virtual bool isOutputMuted() const = 0;

    // The user's choices: each is published and its id saved; a failed save raises after the
    // choice took effect.
    virtual void setInputDevice(AudioDevice device) = 0;
    virtual void setOutputDevice(AudioDevice device) = 0;
    virtual void setInputMuted(bool muted) = 0;
    virtual void setOutputMuted(bool muted) = 0;

    virtual BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() = 0;
    virtual BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() = 0;
    virtual BroadcastStream<bool>& isInputMutedStream() = 0;
    virtual BroadcastStream<bool>& isOutputMutedStream() = 0;
};

class AudioDeviceRepositoryImpl : public AudioDeviceRepository {
public:
    static constexpr const char* inputDeviceKey = "inputDevice";
    static constexpr const char* outputDeviceKey = "outputDevice";

    AudioDeviceRepositoryImpl(std::shared_ptr<AudioDeviceEnumerator> enumerator,
                              std::shared_ptr<PreferencesStore> preferences);

    QCoro::Task<void> init() override;
    QCoro::Task<std::vector<AudioDevice>> getInputDevices() override;
    QCoro::Task<std::vector<AudioDevice>> getOutputDevices() override;
    QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() override;
    QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() override;
    QCoro::Task<bool> isInputMuted() override;
    bool isOutputMuted() const override { return m_outputMuted; }

    void setInputDevice(AudioDevice device) override;
    void setOutputDevice(AudioDevice device) override;
    void setInputMuted(bool muted) override;
    void setOutputMuted(bool muted) override;

    BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() override { return m_inputStream; }
    BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() override { return m_outputStream; }
    BroadcastStream<bool>& isInputMutedStream() override { return m_inputMutedStream; }
    BroadcastStream<bool>& isOutputMutedStream() override { return m_outputMutedStream; }

    // The device with the saved id, else the one with isDefault, else the first; none for an
    // empty list.
    static std::optional<AudioDevice> preferredDevice(const std::vector<AudioDevice>& devices,
                                                      const std::optional<std::string>& savedId);

private:
    // The stack's listing, or why it could not list.
    struct Listing {
        std::vector<MediaDeviceInfo> devices;
        std::optional<std::string> failure;
    };
    QCoro::Task<Listing> listAll();
    // The devices of one kind; a failed listing is logged and gives none.
    static std::vector<AudioDevice> devicesOf(const Listing& listing, AudioDeviceType type);
    QCoro::Task<std::vector<AudioDevice>> listDevices(AudioDeviceType type);
    // The chosen device of that kind, else the preferred one of a fresh listing.
    QCoro::Task<std::optional<AudioDevice>> selectedDevice(AudioDeviceType type);

    std::shared_ptr<AudioDeviceEnumerator> m_enumerator;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<AudioDevice> m_input;
    std::optional<AudioDevice> m_output;
    bool m_inputMuted = true;
    bool m_outputMuted = false;
    BroadcastStream<std::optional<AudioDevice>> m_inputStream;
    BroadcastStream<std::optional<AudioDevice>> m_outputStream;
    BroadcastStream<bool> m_inputMutedStream;
    BroadcastStream<bool> m_outputMutedStream;
};

} // namespace tandrel
