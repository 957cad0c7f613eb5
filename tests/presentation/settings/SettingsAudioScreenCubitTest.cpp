/*
 * Drives SettingsAudioScreenCubit over fake device, settings and DAW repositories and checks the
 * state it publishes. Tests call load first, then the selection and folder handlers, and run each
 * coroutine to completion with run. The settings fake logs into the device fake's call list, so
 * one vector shows the order of every read the cubit makes. Failures are injected through the
 * fakes' failWrites flags, which make writes throw StateError.
 */
#include "SettingsFakes.h"

#include "presentation/settings/SettingsAudioScreenCubit.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// kBuiltIn and kSpeakers share the id "default" but differ in type, so device comparisons depend
// on more than the id.
const AudioDevice kBuiltIn = AudioDevice::make("default", "Built-in Microphone", AudioDeviceType::input);
const AudioDevice kUsb = AudioDevice::make("usb-1", "USB Interface", AudioDeviceType::input);
const AudioDevice kSpeakers = AudioDevice::make("default", "Speakers", AudioDeviceType::output);

class SettingsAudio : public ::testing::Test {
protected:
    // Points the settings fake at the device fake's call list, so getSessionLocationPath lands in
    // the same sequence as the device reads.
    void SetUp() override { settings->calls = &devices->calls; }
    std::unique_ptr<SettingsAudioScreenCubit> make()
    {
        return std::make_unique<SettingsAudioScreenCubit>(devices, settings, dawInfo);
    }

    std::shared_ptr<FakeAudioDevices> devices = std::make_shared<FakeAudioDevices>();
    std::shared_ptr<FakeApplicationSettings> settings = std::make_shared<FakeApplicationSettings>();
    std::shared_ptr<FakeDawInfo> dawInfo = std::make_shared<FakeDawInfo>();
};

TEST_F(SettingsAudio, LoadsEverythingInOrderAndPublishesOneState)
{
    devices->inputs = {kBuiltIn, kUsb};
    devices->outputs = {kSpeakers};
    devices->selectedInput = kUsb;
    devices->selectedOutput = kSpeakers;
    dawInfo->name = "Pro Tools Aggregate I/O";
    auto cubit = make();
    // The spy starts before load, so its count covers every state the load publishes.
    QSignalSpy states(cubit.get(), &BlocBase::stateChanged);
    run(cubit->load());

    EXPECT_EQ(devices->calls, (std::vector<std::string>{"getInputDevices", "getOutputDevices", "getSelectedInputDevice",
                                                        "getSelectedOutputDevice", "getSessionLocationPath"}));
    // One signal for the whole load: the five reads are gathered into a single state rather than
    // published one at a time.
    EXPECT_EQ(states.count(), 1);
    const auto& s = cubit->state();
    EXPECT_EQ(s.inputDevices, (std::vector<AudioDevice>{kBuiltIn, kUsb}));
    EXPECT_EQ(s.outputDevices, std::vector<AudioDevice>{kSpeakers});
    EXPECT_EQ(s.selectedInputDevice, kUsb);
    EXPECT_EQ(s.selectedOutputDevice, kSpeakers);
    // This is the settings fake's default path, since the test never sets one.
    EXPECT_EQ(s.sessionLocationPath, "/home/user/Documents/Pro Tools/Sessions/");
    EXPECT_EQ(s.dawType, DAWType::protools);
    EXPECT_EQ(s.dawAudioEngineName, "Pro Tools Aggregate I/O");
    // The getters used by QML expose the state as QVariant values, with one map per device.
    EXPECT_EQ(cubit->selectedInputDevice().toMap().value("name").toString(), "USB Interface");
    EXPECT_EQ(cubit->inputDevices().size(), 2);
    EXPECT_EQ(cubit->dawType(), "protools");
}

TEST_F(SettingsAudio, NoDeviceAndNoConnectionGiveEmptyValues)
{
    auto cubit = make();
    run(cubit->load());
    // With no selected device the optional is empty, and its QVariant form is invalid.
    EXPECT_FALSE(cubit->state().selectedInputDevice);
    EXPECT_FALSE(cubit->selectedInputDevice().isValid());
    EXPECT_FALSE(cubit->selectedOutputDevice().isValid());
    EXPECT_TRUE(cubit->inputDevices().isEmpty());
    EXPECT_EQ(cubit->dawAudioEngineName(), "");
}

TEST_F(SettingsAudio, ReChoosingTheSelectedDeviceStoresItAgainWithoutANewState)
{
    devices->inputs = {kBuiltIn, kUsb};
    devices->selectedInput = kBuiltIn;
    auto cubit = make();
    run(cubit->load());
    // The spies start after load, so they count only the reactions to the choices below.
    QSignalSpy states(cubit.get(), &BlocBase::stateChanged);
    QSignalSpy selected(cubit.get(), &SettingsAudioScreenCubit::selectedInputDeviceChanged);

    // Choosing the device that is already selected still reaches the repository, but the state
    // stays equal, so no stateChanged is emitted.
    run(cubit->onInputDeviceSelected(kBuiltIn));
    EXPECT_EQ(devices->calls.back(), "setInputDevice default");
    EXPECT_EQ(states.count(), 0);

    run(cubit->onInputDeviceSelected(kUsb));
    EXPECT_EQ(devices->calls.back(), "setInputDevice usb-1");
    EXPECT_EQ(cubit->state().selectedInputDevice, kUsb);
    EXPECT_EQ(states.count(), 1);
    // A real change emits both the general stateChanged and the specific
    // selectedInputDeviceChanged, once each.
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(SettingsAudio, TheViewChoosesByIndexOfTheShownList)
{
    devices->outputs = {kSpeakers, kUsb};
    auto cubit = make();
    run(cubit->load());
    // Index 1 of the shown list is kUsb. The choice completes asynchronously, hence the wait.
    cubit->chooseOutputDevice(1);
    EXPECT_TRUE(waitUntil([&] { return cubit->state().selectedOutputDevice == kUsb; }));
    const auto callsBefore = devices->calls.size();
    // Index 2 is past the end of a two-item list and -1 is before its start; neither reaches the
    // repository, so the call count stays the same.
    cubit->chooseOutputDevice(2);
    cubit->chooseInputDevice(-1);
    EXPECT_EQ(devices->calls.size(), callsBefore);
}

TEST_F(SettingsAudio, AFailingWriteLeavesTheStateAsItWas)
{
    devices->inputs = {kBuiltIn, kUsb};
    devices->selectedInput = kBuiltIn;
    auto cubit = make();
    run(cubit->load());
    const auto before = cubit->state();
    devices->failWrites = true;
    settings->failWrites = true;
    // The exception from each fake passes out of the handler, and the state copied beforehand
    // stays equal afterwards.
    EXPECT_THROW(run(cubit->onInputDeviceSelected(kUsb)), StateError);
    EXPECT_THROW(run(cubit->onSessionLocationPathChanged("/data/sessions")), StateError);
    EXPECT_EQ(cubit->state(), before);
}

TEST_F(SettingsAudio, AChosenFolderIsStoredThenShown)
{
    auto cubit = make();
    run(cubit->load());
    run(cubit->onSessionLocationPathChanged("/data/sessions"));
    EXPECT_EQ(settings->writes, std::vector<std::string>{"/data/sessions"});
    EXPECT_EQ(cubit->sessionLocationPath(), "/data/sessions");
    // The default folder is still reported, apart from the path just stored.
    EXPECT_TRUE(cubit->defaultSessionFolder().endsWith("/Documents/Pro Tools/Sessions/"));
}

TEST_F(SettingsAudio, APageClosedWhileLoadingPublishesNothing)
{
    auto cubit = make();
    // Closing before load stands for a page torn down mid-load: the load must finish without
    // throwing and leave the default state.
    cubit->close();
    EXPECT_NO_THROW(run(cubit->load()));
    EXPECT_EQ(cubit->state(), SettingsAudioScreenState{});
}

TEST_F(SettingsAudio, TheTextFormNamesEveryFieldAndEqualStatesHashAlike)
{
    SettingsAudioScreenState a;
    a.inputDevices = {kUsb};
    a.selectedInputDevice = kUsb;
    // The text form lists every field in order, writes an empty optional as null and writes enums
    // as Type.value.
    EXPECT_EQ(toString(a), "SettingsAudioScreenState(inputDevices: [AudioDevice(name: USB Interface, id: usb-1, "
                           "audioDeviceType: AudioDeviceType.input, isDefault: false)], outputDevices: [], "
                           "selectedInputDevice: AudioDevice(name: USB Interface, id: usb-1, "
                           "audioDeviceType: AudioDeviceType.input, isDefault: false), "
                           "selectedOutputDevice: null, sessionLocationPath: , dawType: DAWType.protools, "
                           "dawAudioEngineName: )");
    SettingsAudioScreenState b = a;
    // A copy hashes the same as the original; adding to one list makes the states unequal.
    EXPECT_EQ(std::hash<SettingsAudioScreenState>{}(a), std::hash<SettingsAudioScreenState>{}(b));
    b.inputDevices.push_back(kBuiltIn);
    EXPECT_NE(a, b);
}

} // namespace
