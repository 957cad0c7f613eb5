/*
 * Test doubles for the audio settings page: a device repository, a settings repository, a DAW info
 * source and a folder picker. Each fake keeps its data in public fields that the test fills before
 * use and reads back afterwards. The device and settings fakes can share one call list. Each has a
 * failWrites flag that turns its writes into a thrown StateError.
 */
#pragma once

#include "core/audio/AudioDeviceRepository.h"
#include "core/errors/AppError.h"
#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/DawInfoRepository.h"
#include "presentation/theme/FolderPicker.h"

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// Devices the test lists, the choices it receives, and the order of the page's reads.
class FakeAudioDevices : public AudioDeviceRepository {
public:
    // Each read appends its name to calls before returning the field's current value.
    QCoro::Task<std::vector<AudioDevice>> getInputDevices() override
    {
        calls.push_back("getInputDevices");
        co_return inputs;
    }
    QCoro::Task<std::vector<AudioDevice>> getOutputDevices() override
    {
        calls.push_back("getOutputDevices");
        co_return outputs;
    }
    QCoro::Task<std::optional<AudioDevice>> getSelectedInputDevice() override
    {
        calls.push_back("getSelectedInputDevice");
        co_return selectedInput;
    }
    QCoro::Task<std::optional<AudioDevice>> getSelectedOutputDevice() override
    {
        calls.push_back("getSelectedOutputDevice");
        co_return selectedOutput;
    }
    void setInputDevice(AudioDevice device) override
    {
        // The call is logged before the failure check, so a failed write still shows in calls;
        // only a successful write changes selectedInput.
        calls.push_back("setInputDevice " + device.id);
        if (failWrites)
            throw StateError("The preference could not be saved");
        selectedInput = device;
    }
    void setOutputDevice(AudioDevice device) override
    {
        calls.push_back("setOutputDevice " + device.id);
        if (failWrites)
            throw StateError("The preference could not be saved");
        selectedOutput = device;
    }

    // The mute and stream members are not used by the settings tests. They return fixed values and
    // streams that nothing feeds.
    QCoro::Task<bool> isInputMuted() override { co_return true; }
    bool isOutputMuted() const override { return false; }
    QCoro::Task<void> init() override { co_return; }
    void setInputMuted(bool) override {}
    void setOutputMuted(bool) override {}
    BroadcastStream<std::optional<AudioDevice>>& selectedInputDeviceStream() override { return inputStream; }
    BroadcastStream<std::optional<AudioDevice>>& selectedOutputDeviceStream() override { return outputStream; }
    BroadcastStream<bool>& isInputMutedStream() override { return mutedStream; }
    BroadcastStream<bool>& isOutputMutedStream() override { return mutedStream; }

    std::vector<AudioDevice> inputs;
    std::vector<AudioDevice> outputs;
    std::optional<AudioDevice> selectedInput;
    std::optional<AudioDevice> selectedOutput;
    bool failWrites = false;
    std::vector<std::string> calls;

private:
    BroadcastStream<std::optional<AudioDevice>> inputStream;
    BroadcastStream<std::optional<AudioDevice>> outputStream;
    BroadcastStream<bool> mutedStream;
};

class FakeApplicationSettings : public ApplicationSettingsRepository {
public:
    QCoro::Task<std::string> getSessionLocationPath() override
    {
        // Logs only when a call list has been attached, so the fake also works on its own.
        if (calls)
            calls->push_back("getSessionLocationPath");
        co_return path;
    }
    QCoro::Task<void> setSessionLocationPath(std::string value) override
    {
        // The value is recorded before the failure check, so writes also holds failed attempts;
        // path changes only on success.
        writes.push_back(value);
        if (failWrites)
            throw StateError("The preference could not be saved");
        path = std::move(value);
        co_return;
    }

    // The path the page shows when nothing has been stored.
    std::string path = "/home/user/Documents/Pro Tools/Sessions/";
    std::vector<std::string> writes;
    bool failWrites = false;
    // The audio fake's call list, to check the order of all reads.
    std::vector<std::string>* calls = nullptr;
};

class FakeDawInfo : public DawInfoRepository {
public:
    // Plain storage: the name read back is the last one set or assigned.
    std::string audioEngineName() const override { return name; }
    void setAudioEngineName(std::string value) override { name = std::move(value); }
    std::string name;
};

class FakeFolderPicker : public FolderPicker {
public:
    // Records each requested start folder and gives no answer; the test emits picked or cancelled
    // itself.
    void open(const QString& initialDirectory) override { requests << initialDirectory; }
    QStringList requests;
};

} // namespace tandrel::test
