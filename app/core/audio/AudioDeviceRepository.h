#pragma once

#include "core/audio/AudioDevice.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace tandrel {

// The process-wide audio-device settings: the chosen microphone and speaker and their mute
// flags (microphone muted at start, speaker not).
class AudioDeviceRepository {
public:
    virtual ~AudioDeviceRepository() = default;

    // Selects the preferred input and output devices before the conversation starts.
    virtual QCoro::Task<void> init()
    {
        auto input = getSelectedInputDevice();
        co_await std::move(input);
        auto output = getSelectedOutputDevice();
        co_await std::move(output);
    }

    // The current choice, else the preferred device of a fresh enumeration (the saved id, else
    // "default", else the first); none when there is no such device.
    virtual QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() = 0;
    virtual QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() = 0;
    virtual QCoro::Task<bool> isInputMuted() = 0;
    virtual bool isOutputMuted() const = 0;

    // The user's choices; each publishes one value.
    virtual void selectInputDevice(std::optional<AudioDevice> device) = 0;
    virtual void selectOutputDevice(std::optional<AudioDevice> device) = 0;
    virtual void setInputMuted(bool muted) = 0;
    virtual void setOutputMuted(bool muted) = 0;

    virtual BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() = 0;
    virtual BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() = 0;
    virtual BroadcastStream<bool>& isInputMutedStream() = 0;
    virtual BroadcastStream<bool>& isOutputMutedStream() = 0;
};

class AudioDeviceRepositoryImpl : public AudioDeviceRepository {
public:
    explicit AudioDeviceRepositoryImpl(std::shared_ptr<AudioDeviceEnumerator> enumerator);

    QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() override;
    QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() override;
    QCoro::Task<bool> isInputMuted() override;
    bool isOutputMuted() const override { return m_outputMuted; }

    void selectInputDevice(std::optional<AudioDevice> device) override;
    void selectOutputDevice(std::optional<AudioDevice> device) override;
    void setInputMuted(bool muted) override;
    void setOutputMuted(bool muted) override;

    BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() override { return m_inputStream; }
    BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() override { return m_outputStream; }
    BroadcastStream<bool>& isInputMutedStream() override { return m_inputMutedStream; }
    BroadcastStream<bool>& isOutputMutedStream() override { return m_outputMutedStream; }

    // The saved ids (from the settings file) that a fresh enumeration prefers.
    void setSavedDeviceIds(std::optional<std::string> inputId, std::optional<std::string> outputId);

    // The saved id, else "default", else the first; none for an empty list.
    static std::optional<AudioDevice> preferredDevice(const std::vector<AudioDevice>& devices,
                                                      const std::optional<std::string>& savedId);

private:
    std::shared_ptr<AudioDeviceEnumerator> m_enumerator;
    std::optional<AudioDevice> m_input;
    std::optional<AudioDevice> m_output;
    std::optional<std::string> m_savedInputId;
    std::optional<std::string> m_savedOutputId;
    bool m_inputMuted = true;
    bool m_outputMuted = false;
    BroadcastStream<std::optional<AudioDevice>> m_inputStream;
    BroadcastStream<std::optional<AudioDevice>> m_outputStream;
    BroadcastStream<bool> m_inputMutedStream;
    BroadcastStream<bool> m_outputMutedStream;
};

} // namespace tandrel
