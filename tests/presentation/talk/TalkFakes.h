/*
 * Fakes for the agent holder on the talk screen: a speech service, a DAW connection, audio
 * devices, permissions and audio levels, with a real orchestrator repository. The speech, audio
 * and permission fakes append to one shared CallLog, so a test can check the order of calls across
 * all of them. Slow steps pass through a Gate, which holds a coroutine while held is set, until
 * the test calls open. AgentFakes owns one set of fakes and builds YoxAgentCubit instances over
 * them.
 */
#pragma once

#include "presentation/talk/YoxAgentCubit.h"

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "support/presentation/FakeAuthRepository.h"
#include "core/async/Wakeup.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/errors/AppError.h"
#include "core/repositories/AppPermissionRepository.h"
#include "core/repositories/AudioLevelRepository.h"
#include "daw/connection/DAWConnectionController.h"
#include "realtime/service/OpenAiService.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// What the fakes were asked, in order, across all of them.
using CallLog = std::shared_ptr<std::vector<std::string>>;

// A step a fake may be told to hold until the test opens it.
struct Gate {
    bool held = false;
    std::unique_ptr<Wakeup> wakeup = std::make_unique<Wakeup>();

    QCoro::Task<void> pass()
    {
        if (held) {
            // A held gate waits on the wakeup for up to thirty seconds; a gate that is not held
            // returns at once.
            auto waiting = wakeup->wait(std::chrono::seconds(30));
            co_await std::move(waiting);
        }
    }
    void open() { wakeup->wake(); }
};

class FakeOpenAiService : public realtime::OpenAiService {
public:
    explicit FakeOpenAiService(CallLog log) : m_log(std::move(log)) {}

    QCoro::Task<void> connect() override
    {
        m_log->push_back("connect");
        // connecting is published before the gate, so a test that holds the connect sees that
        // state while the call is pending.
        m_state.add(agents::OpenAiConnectionState::connecting);
        // One gate per call, so a second connect is not held by the first one's gate.
        auto gate = std::make_shared<Gate>();
        // Whether this call is held is fixed when it starts; changing holdConnect later affects
        // only later calls.
        gate->held = holdConnect;
        // Kept so that the test can open the gate of a pending connect.
        pendingConnects.push_back(gate);
        co_await gate->pass();
        // Reached only after the gate passes; the session then counts as open and connected is
        // published.
        sessionOpen = true;
        m_log->push_back("connected");
        m_state.add(agents::OpenAiConnectionState::connected);
    }
    QCoro::Task<void> disconnect() override
    {
        // disconnect and signOut act the same, closing the session and publishing disconnected;
        // only the log entry differs.
        m_log->push_back("disconnect");
        sessionOpen = false;
        m_state.add(agents::OpenAiConnectionState::disconnected);
        co_return;
    }
    QCoro::Task<void> signOut() override
    {
        m_log->push_back("signOut");
        sessionOpen = false;
        m_state.add(agents::OpenAiConnectionState::disconnected);
        co_return;
    }
    BroadcastStream<agents::OpenAiConnectionState>& openAiConnectionState() override { return m_state; }
    // As the orchestrator does when its conversation is lost.
    void publish(agents::OpenAiConnectionState state) { m_state.add(state); }

    bool holdConnect = false;
    bool sessionOpen = false;
    std::vector<std::shared_ptr<Gate>> pendingConnects;

private:
    CallLog m_log;
    BroadcastStream<agents::OpenAiConnectionState> m_state;
};

class FakeDawConnectionController : public DAWConnectionController {
public:
    // The DAW connection always succeeds; tests change its state only by adding to states.
    QCoro::Task<bool> connectToDaw() override { co_return true; }
    QCoro::Task<bool> isHostReady() override { co_return true; }
    void startMonitoring() override {}
    BroadcastStream<DAWConnectionState>& connectionState() override { return states; }

    BroadcastStream<DAWConnectionState> states;
};

class FakeAudioDeviceRepository : public AudioDeviceRepository {
public:
    explicit FakeAudioDeviceRepository(CallLog log) : m_log(std::move(log)) {}

    QCoro::Task<void> init() override
    {
        // With the gate held, the log shows "devices" without "devices ready" until the test opens
        // the gate.
        m_log->push_back("devices");
        co_await gate.pass();
        m_log->push_back("devices ready");
    }
    // No devices are listed or selected, and choosing one does nothing.
    QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() override { co_return std::nullopt; }
    QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() override { co_return std::nullopt; }
    QCoro::Task<bool> isInputMuted() override { co_return inputMuted; }
    bool isOutputMuted() const override { return outputMuted; }
    QCoro::Task<std::vector<AudioDevice>> getInputDevices() override { co_return std::vector<AudioDevice>{}; }
    QCoro::Task<std::vector<AudioDevice>> getOutputDevices() override { co_return std::vector<AudioDevice>{}; }
    void setInputDevice(AudioDevice) override {}
    void setOutputDevice(AudioDevice) override {}
    void setInputMuted(bool muted) override
    {
        // The request is logged first. With failMutes set it throws before the flag or the stream
        // changes, so a failed mute still appears in the log.
        m_log->push_back(muted ? "mute microphone" : "unmute microphone");
        if (failMutes)
            throw StateError("the device is gone");
        inputMuted = muted;
        m_inputMuted.add(muted);
    }
    void setOutputMuted(bool muted) override
    {
        m_log->push_back(muted ? "mute speaker" : "unmute speaker");
        if (failMutes)
            throw StateError("the device is gone");
        outputMuted = muted;
        m_outputMuted.add(muted);
    }
    BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() override { return m_input; }
    BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() override { return m_output; }
    BroadcastStream<bool>& isInputMutedStream() override { return m_inputMuted; }
    BroadcastStream<bool>& isOutputMutedStream() override { return m_outputMuted; }

    Gate gate;
    // The microphone starts muted and the speaker unmuted.
    bool inputMuted = true;
    bool outputMuted = false;
    bool failMutes = false;

private:
    CallLog m_log;
    BroadcastStream<std::optional<AudioDevice>> m_input;
    BroadcastStream<std::optional<AudioDevice>> m_output;
    BroadcastStream<bool> m_inputMuted;
    BroadcastStream<bool> m_outputMuted;
};

class FakePermissionRepository : public AppPermissionRepository {
public:
    enum class Answer { granted, refused, channelError };

    explicit FakePermissionRepository(CallLog log) : m_log(std::move(log)) {}

    QCoro::Task<std::map<Permission, PermissionRequestResult>> requestAndWaitForPermissions() override
    {
        m_log->push_back("permissions");
        co_await gate.pass();
        m_log->push_back("permissions answered");
        // The channel error is thrown after the answer is logged, so both entries appear even on
        // failure.
        if (answer == Answer::channelError)
            throw StateError("No handler on the permission channel");
        // One answer applies to all three permissions at once.
        const auto result = answer == Answer::granted ? PermissionRequestResult::success : PermissionRequestResult::fail;
        co_return std::map<Permission, PermissionRequestResult>{{Permission::microphone, result},
                                                                {Permission::documentsDirectory, result},
                                                                {Permission::accessibility, result}};
    }

    Gate gate;
    Answer answer = Answer::granted;

private:
    CallLog m_log;
};

class FakeAudioLevelRepository : public AudioLevelRepository {
public:
    // Level streams that the test feeds by hand.
    BroadcastStream<double>& getSenderAudioLevelStream() override { return sender; }
    BroadcastStream<double>& getReceiverAudioLevelStream() override { return receiver; }

    BroadcastStream<double> sender;
    BroadcastStream<double> receiver;
};

// Everything the agent holder works with, as fakes, and a way to make holders over them.
struct AgentFakes {
    // Declared first because members initialise in declaration order, and the speech, audio and
    // permission fakes take this log when they are built.
    CallLog log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<FakeOpenAiService> openAi = std::make_shared<FakeOpenAiService>(log);
    // The orchestrator is the real implementation, not a fake.
    std::shared_ptr<agents::OrchestratorAgentRepository> orchestrator = std::make_shared<agents::OrchestratorAgentRepositoryImpl>();
    std::shared_ptr<FakeDawConnectionController> daw = std::make_shared<FakeDawConnectionController>();
    std::shared_ptr<FakeAudioDeviceRepository> audio = std::make_shared<FakeAudioDeviceRepository>(log);
    std::shared_ptr<FakePermissionRepository> permissions = std::make_shared<FakePermissionRepository>(log);
    std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();

    // Each call returns a new cubit over the same fakes; the caller takes the raw pointer.
    YoxAgentCubit* makeCubit() const { return new YoxAgentCubit(openAi, orchestrator, daw, audio, permissions, auth); }
    // called and count match whole log entries exactly.
    bool called(const std::string& call) const { return std::find(log->begin(), log->end(), call) != log->end(); }
    std::size_t count(const std::string& call) const { return std::size_t(std::count(log->begin(), log->end(), call)); }
};

} // namespace tandrel::test
