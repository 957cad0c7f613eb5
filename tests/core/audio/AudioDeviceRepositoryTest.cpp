#include "core/audio/AudioDeviceRepository.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tandrel {
namespace {

class ListedDevices : public AudioDeviceEnumerator {
public:
    std::vector<AudioDevice> inputs;
    std::vector<AudioDevice> outputs;
    std::vector<AudioDevice> inputDevices() override { return inputs; }
    std::vector<AudioDevice> outputDevices() override { return outputs; }
};

TEST(AudioDevice, NameIsTheLabelElseDeviceAndTheId)
{
    EXPECT_EQ(AudioDevice::make("hw:1", "USB Mic").name, "USB Mic");
    EXPECT_EQ(AudioDevice::make("hw:1", "").name, "Device hw:1");
}

TEST(AudioDeviceRepository, AFreshEnumerationPrefersTheSavedIdThenDefaultThenTheFirst)
{
    const AudioDevice first{"a", "First"};
    const AudioDevice system{"default", "System"};
    const AudioDevice saved{"s", "Saved"};
    struct Case {
        const char* name;
        std::vector<AudioDevice> devices;
        std::optional<std::string> savedId;
        std::optional<AudioDevice> expected;
    };
    const std::vector<Case> cases = {
        {"no device", {}, std::nullopt, std::nullopt},
        {"no device, an id saved", {}, "s", std::nullopt},
        {"only others", {first, saved}, std::nullopt, first},
        {"default among them", {first, system}, std::nullopt, system},
        {"saved wins over default", {first, system, saved}, "s", saved},
        {"saved id gone", {first, system}, "s", system},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto listed = std::make_shared<ListedDevices>();
        listed->inputs = c.devices;
        listed->outputs = c.devices;
        AudioDeviceRepositoryImpl repository(listed);
        repository.setSavedDeviceIds(c.savedId, c.savedId);
        EXPECT_EQ(test::run(repository.getSelectedInputDevice()), c.expected);
        EXPECT_EQ(test::run(repository.getSelectedOutputDevice()), c.expected);
    }
}

TEST(AudioDeviceRepository, ChoicesAndMuteChangesArePublishedOnceEach)
{
    auto listed = std::make_shared<ListedDevices>();
    listed->inputs = {{"default", "System"}};
    AudioDeviceRepositoryImpl repository(listed);
    EXPECT_TRUE(test::run(repository.isInputMuted())); // microphone muted at start
    EXPECT_FALSE(repository.isOutputMuted());

    std::vector<std::optional<AudioDevice>> inputs;
    std::vector<bool> micMuted;
    std::vector<bool> speakerMuted;
    auto a = repository.selectedInputDeviceStream().listen([&](const auto& d) { inputs.push_back(d); });
    auto b = repository.isInputMutedStream().listen([&](const bool& m) { micMuted.push_back(m); });
    auto c = repository.isOutputMutedStream().listen([&](const bool& m) { speakerMuted.push_back(m); });

    const AudioDevice usb{"usb", "USB"};
    repository.selectInputDevice(usb);
    repository.setInputMuted(true); // unchanged: nothing published
    repository.setInputMuted(false);
    repository.setOutputMuted(true);
    ASSERT_TRUE(test::waitUntil([&] { return !inputs.empty() && !micMuted.empty() && !speakerMuted.empty(); }));
    test::processEvents();
    EXPECT_EQ(inputs, (std::vector<std::optional<AudioDevice>>{usb}));
    EXPECT_EQ(micMuted, (std::vector<bool>{false}));
    EXPECT_EQ(speakerMuted, (std::vector<bool>{true}));
    // The choice holds even when the device is not in a fresh enumeration.
    EXPECT_EQ(test::run(repository.getSelectedInputDevice()), usb);
}

} // namespace
} // namespace tandrel
