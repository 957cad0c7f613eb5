/*
 * Test doubles for the orchestrator controller's storage and audio dependencies.
 * RecordingMessageRepository appends whatever messages and sessions are added to public vectors,
 * and its watch streams throw a StateError if anything asks for them. RecordingAudioDevices
 * reports no devices and no selection, and keeps the two mute flags in public fields that its
 * getters read back.
 */
#pragma once

#include "core/audio/AudioDeviceRepository.h"
#include "core/errors/AppError.h"
#include "core/messages/MessageRepository.h"

#include <string>
#include <vector>

namespace tandrel::test {

// Keeps what the controller stores; the streams are not used by it.
class RecordingMessageRepository : public MessageRepository {
public:
    db::WatchStream<std::vector<Message>> getMessagesStream() override { throw StateError("not recorded"); }
    db::WatchStream<std::vector<MessageSession>> getMessageSessionsStream() override
    {
        throw StateError("not recorded");
    }
    QCoro::Task<void> addMessages(std::vector<Message> added, std::string sessionId) override
    {
        // Each call adds all of its messages but only one session id, so sessionIds has one entry
        // per call, not per message.
        for (auto& message : added)
            messages.push_back(std::move(message));
        sessionIds.push_back(std::move(sessionId));
        co_return;
    }
    QCoro::Task<void> addMessageSession(MessageSession session) override
    {
        sessions.push_back(std::move(session));
        co_return;
    }

    std::vector<Message> messages;
    std::vector<std::string> sessionIds;
    std::vector<MessageSession> sessions;
};

// Keeps the mute flags the controller sets.
class RecordingAudioDevices : public AudioDeviceRepository {
public:
    QCoro::Task<void> init() override { co_return; }
    QCoro::Task<std::vector<AudioDevice>> getInputDevices() override { co_return std::vector<AudioDevice>{}; }
    QCoro::Task<std::vector<AudioDevice>> getOutputDevices() override { co_return std::vector<AudioDevice>{}; }
    QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() override { co_return std::nullopt; }
    QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() override { co_return std::nullopt; }
    // Returns whatever the flag holds, whether it was last set through setInputMuted or directly
    // by a test.
    QCoro::Task<bool> isInputMuted() override { co_return inputMuted; }
    bool isOutputMuted() const override { return outputMuted; }
    void setInputDevice(AudioDevice) override {}
    void setOutputDevice(AudioDevice) override {}
    // The setters only store the flag. None of this class's methods emit on the mute streams.
    void setInputMuted(bool muted) override { inputMuted = muted; }
    void setOutputMuted(bool muted) override { outputMuted = muted; }
    BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() override { return m_input; }
    BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() override { return m_output; }
    BroadcastStream<bool>& isInputMutedStream() override { return m_inputMuted; }
    BroadcastStream<bool>& isOutputMutedStream() override { return m_outputMuted; }

    bool inputMuted = false;
    bool outputMuted = false;

private:
    BroadcastStream<std::optional<AudioDevice>> m_input;
    BroadcastStream<std::optional<AudioDevice>> m_output;
    BroadcastStream<bool> m_inputMuted;
    BroadcastStream<bool> m_outputMuted;
};

} // namespace tandrel::test
