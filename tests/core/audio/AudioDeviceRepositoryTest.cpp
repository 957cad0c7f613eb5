/*
 * Tests the audio device repository against a scripted enumerator and a preferences store in a
 * temporary folder. A Rig wires these into the repository. Tests change the enumerator's list or
 * failure flag between calls, listen on the selection and mute streams, and capture the log. They
 * cover how listings become devices, the order init uses to pick a selection (saved id, then the
 * id default, then the first), answers before init, saving and publishing of choices, a store that
 * cannot be written, mute flags, and a listing done asynchronously once at init.
 */
#include "core/audio/AudioDeviceRepository.h"

#include "core/async/Delay.h"
#include "core/errors/AppError.h"
#include "core/preferences/PreferencesStore.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tandrel {
namespace {

// The media stack's listing as a test sets it; raises when told to.
class ListedDevices : public AudioDeviceEnumerator {
public:
    // Read on every call, so a test can swap the list between calls.
    std::vector<MediaDeviceInfo> devices;
    // When set, each listing throws; the repository is expected to log this and answer with an
    // empty list.
    bool fails = false;
    std::vector<MediaDeviceInfo> enumerateDevices() override
    {
        if (fails)
            throw StateError("device monitor unavailable");
        return devices;
    }
};

// Members are built in declaration order: the folder exists before the store uses its path, and
// both shared pointers exist before the repository takes them.
struct Rig {
    QTemporaryDir folder;
    std::shared_ptr<ListedDevices> listed = std::make_shared<ListedDevices>();
    // The store keeps its data in the fresh temporary folder, so each Rig starts with nothing
    // saved.
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(folder.path().toStdString());
    AudioDeviceRepositoryImpl repository{listed, preferences};
};

// The third member is the media kind; the listing test expects only audioinput and audiooutput
// entries to reach the matching getter.
MediaDeviceInfo mic(std::string id, std::string label = "") { return {std::move(id), std::move(label), "audioinput"}; }
MediaDeviceInfo speaker(std::string id, std::string label = "") { return {std::move(id), std::move(label), "audiooutput"}; }

// Builds expected devices through the same factory under test, so expectations follow its naming
// rule.
AudioDevice input(std::string id, std::string label) { return AudioDevice::make(std::move(id), std::move(label), AudioDeviceType::input); }

TEST(AudioDevice, NameIdTypeAndDefaultComeFromTheListing)
{
    struct Case {
        const char* id;
        const char* label;
        AudioDeviceType type;
        AudioDevice expected;
    };
    // An empty label becomes Device followed by the id, as in Device hw:1. Only the exact
    // lowercase id default marks a device as default, so Default does not.
    const std::vector<Case> cases = {
        {"hw:1", "USB Mic", AudioDeviceType::input, {"USB Mic", "hw:1", AudioDeviceType::input, false}},
        {"hw:1", "", AudioDeviceType::input, {"Device hw:1", "hw:1", AudioDeviceType::input, false}},
        {"default", "", AudioDeviceType::output, {"Device default", "default", AudioDeviceType::output, true}},
        {"Default", "System", AudioDeviceType::output, {"System", "Default", AudioDeviceType::output, false}},
        {"", "", AudioDeviceType::input, {"Device ", "", AudioDeviceType::input, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioDevice::make(c.id, c.label, c.type), c.expected) << c.id << " / " << c.label;
}

TEST(AudioDevice, JsonAndTextForms)
{
    const AudioDevice device = AudioDevice::make("default", "Built-in", AudioDeviceType::output);
    const Json written = json::write(device);
    // The written keys are expected in this order, with the type written by name; an unknown type
    // name such as speaker fails reading.
    EXPECT_EQ(written.dump(), R"({"name":"Built-in","id":"default","audioDeviceType":"output","isDefault":true})");
    EXPECT_EQ(json::read<AudioDevice>(written), device);
    EXPECT_THROW(json::read<AudioDevice>(Json::parse(R"({"name":"a","id":"b","audioDeviceType":"speaker","isDefault":false})")),
                 FormatError);
    // The text form prints the enum qualified, as AudioDeviceType.output.
    EXPECT_EQ(device.toString(),
              "AudioDevice(name: Built-in, id: default, audioDeviceType: AudioDeviceType.output, isDefault: true)");
}

TEST(AudioDeviceRepository, ListingsKeepTheirKindAndAFailedListingIsEmpty)
{
    Rig rig;
    // The camera entry appears in neither list. The unlabelled usb entry is expected as make names
    // it, Device usb.
    rig.listed->devices = {mic("default", "System mic"), speaker("spk"), {"cam", "Camera", "videoinput"}, mic("usb")};
    EXPECT_EQ(test::run(rig.repository.getInputDevices()),
              (std::vector<AudioDevice>{input("default", "System mic"), input("usb", "")}));
    EXPECT_EQ(test::run(rig.repository.getOutputDevices()),
              (std::vector<AudioDevice>{AudioDevice::make("spk", "", AudioDeviceType::output)}));

    test::LogCapture log;
    // With the failure flag set, each getter answers empty and logs once, naming its kind and the
    // thrown message.
    rig.listed->fails = true;
    EXPECT_TRUE(test::run(rig.repository.getInputDevices()).empty());
    EXPECT_TRUE(test::run(rig.repository.getOutputDevices()).empty());
    EXPECT_EQ(log.countLinesStartingWith("Failed to get input devices"), 1);
    EXPECT_EQ(log.countLinesStartingWith("Failed to get output devices"), 1);
    EXPECT_TRUE(log.contains("device monitor unavailable"));
}

TEST(AudioDeviceRepository, InitSelectsTheSavedDeviceElseDefaultElseTheFirst)
{
    const MediaDeviceInfo first = mic("a", "First");
    const MediaDeviceInfo system = mic("default", "System");
    const MediaDeviceInfo saved = mic("s", "Saved");
    struct Case {
        const char* name;
        std::vector<MediaDeviceInfo> devices;
        std::optional<std::string> savedId;
        std::optional<std::string> expectedId;
    };
    // Worked cases: with a, default and s listed and s saved, s wins. With s saved but only a and
    // default listed, default is chosen. With x saved and no default listed, the first entry, a,
    // is chosen.
    const std::vector<Case> cases = {
        {"no device", {}, std::nullopt, std::nullopt},
        {"no device, an id saved", {}, "s", std::nullopt},
        {"only others", {first, saved}, std::nullopt, "a"},
        {"default among them", {first, system}, std::nullopt, "default"},
        {"saved wins over default", {first, system, saved}, "s", "s"},
        {"saved id gone", {first, system}, "s", "default"},
        {"saved id gone, no default", {first, saved}, "x", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.listed->devices = c.devices;
        // Each input is mirrored as an output with the same id and label, so both selections must
        // land on the same id.
        for (const auto& d : c.devices)
            rig.listed->devices.push_back(speaker(d.deviceId, d.label));
        if (c.savedId) {
            // The same id is saved for both kinds so one expected id checks both paths.
            rig.preferences->setString("inputDevice", *c.savedId);
            rig.preferences->setString("outputDevice", *c.savedId);
        }
        std::vector<std::optional<AudioDevice>> inputs;
        std::vector<std::optional<AudioDevice>> outputs;
        // Listeners are attached before init. Each stream is expected to publish exactly one
        // value, which is empty when nothing is listed.
        auto a = rig.repository.selectedInputDeviceStream().listen([&](const auto& d) { inputs.push_back(d); });
        auto b = rig.repository.selectedOutputDeviceStream().listen([&](const auto& d) { outputs.push_back(d); });
        test::LogCapture log;

        test::run(rig.repository.init());

        const auto selectedIn = test::run(rig.repository.getSelectedInputDevice());
        const auto selectedOut = test::run(rig.repository.getSelectedOutputDevice());
        EXPECT_EQ(selectedIn ? std::optional(selectedIn->id) : std::nullopt, c.expectedId);
        EXPECT_EQ(selectedOut ? std::optional(selectedOut->id) : std::nullopt, c.expectedId);
        if (selectedOut) {
            EXPECT_EQ(selectedOut->audioDeviceType, AudioDeviceType::output);
        }
        // Delivery may come later, hence the wait. An empty selection is published as an empty
        // optional and logged as null.
        ASSERT_TRUE(test::waitUntil([&] { return inputs.size() == 1 && outputs.size() == 1; }));
        EXPECT_EQ(inputs.front(), selectedIn);
        EXPECT_EQ(outputs.front(), selectedOut);
        const std::string inName = selectedIn ? selectedIn->name : "null";
        const std::string outName = selectedOut ? selectedOut->name : "null";
        EXPECT_TRUE(log.contains("AudioDeviceRepositoryImpl initialized with input: " + inName + ", output: " + outName));
    }
}

TEST(AudioDeviceRepository, WithoutASelectionAFreshListingAnswersWithoutBeingKept)
{
    Rig rig;
    // The saved id usb is listed, yet before init it is ignored.
    rig.preferences->setString("inputDevice", "usb");
    rig.listed->devices = {mic("usb", "USB"), mic("default", "System")};
    std::vector<std::optional<AudioDevice>> published;
    auto a = rig.repository.selectedInputDeviceStream().listen([&](const auto& d) { published.push_back(d); });

    // Before init the saved id plays no part: the system's default answers.
    EXPECT_EQ(test::run(rig.repository.getSelectedInputDevice()), input("default", "System"));
    // Changing the list changes the answer, showing nothing was kept from the earlier call; with
    // no output listed, the output answer is empty.
    rig.listed->devices = {mic("other", "Other")};
    EXPECT_EQ(test::run(rig.repository.getSelectedInputDevice()), input("other", "Other"));
    EXPECT_EQ(test::run(rig.repository.getSelectedOutputDevice()), std::nullopt);
    // Events are pumped before checking that nothing was published, so a queued publication would
    // have been seen.
    test::processEvents();
    EXPECT_TRUE(published.empty());
}

TEST(AudioDeviceRepository, ChoicesArePublishedSavedAndLogged)
{
    Rig rig;
    rig.listed->devices = {mic("default", "System")};
    std::vector<std::optional<AudioDevice>> inputs;
    std::vector<std::optional<AudioDevice>> outputs;
    auto a = rig.repository.selectedInputDeviceStream().listen([&](const auto& d) { inputs.push_back(d); });
    auto b = rig.repository.selectedOutputDeviceStream().listen([&](const auto& d) { outputs.push_back(d); });
    test::LogCapture log;

    // A device missing from the listing is still the choice.
    const AudioDevice usb = input("usb", "USB microphone");
    const AudioDevice monitors = AudioDevice::make("mon", "Monitors", AudioDeviceType::output);
    // Each set is expected to publish once for its kind, become the selection, and be saved by id
    // in the store.
    rig.repository.setInputDevice(usb);
    rig.repository.setOutputDevice(monitors);

    ASSERT_TRUE(test::waitUntil([&] { return !inputs.empty() && !outputs.empty(); }));
    EXPECT_EQ(inputs, (std::vector<std::optional<AudioDevice>>{usb}));
    EXPECT_EQ(outputs, (std::vector<std::optional<AudioDevice>>{monitors}));
    EXPECT_EQ(test::run(rig.repository.getSelectedInputDevice()), usb);
    EXPECT_EQ(test::run(rig.repository.getSelectedOutputDevice()), monitors);
    // A separate store over the same folder reads back the ids, so the choice is visible beyond
    // this repository's own store object.
    EXPECT_EQ(PreferencesStore(rig.folder.path().toStdString()).getString("inputDevice"), "usb");
    EXPECT_EQ(PreferencesStore(rig.folder.path().toStdString()).getString("outputDevice"), "mon");
    EXPECT_TRUE(log.contains("Setting input device: USB microphone"));
    EXPECT_TRUE(log.contains("Setting output device: Monitors"));

    // The next start picks the saved devices when they are listed.
    rig.listed->devices = {mic("default", "System"), mic("usb", "USB microphone"), speaker("mon", "Monitors")};
    // A second repository over a new store on the same folder stands for a restart; with usb and
    // mon now listed, init picks them over default.
    AudioDeviceRepositoryImpl restarted(rig.listed, std::make_shared<PreferencesStore>(rig.folder.path().toStdString()));
    test::run(restarted.init());
    EXPECT_EQ(test::run(restarted.getSelectedInputDevice()), usb);
    EXPECT_EQ(test::run(restarted.getSelectedOutputDevice()), monitors);
}

TEST(AudioDeviceRepository, AChoiceThatCannotBeSavedStillTakesEffectAndRaises)
{
    QTemporaryDir dir;
    // A plain file occupies the path given to the store as its folder, so saving cannot succeed.
    const QString taken = dir.path() + "/taken";
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AudioDeviceRepositoryImpl repository(std::make_shared<ListedDevices>(),
                                         std::make_shared<PreferencesStore>(taken.toStdString()));
    const AudioDevice usb = input("usb", "USB");
    // The throw comes after the selection changed: the following get still returns usb.
    EXPECT_THROW(repository.setInputDevice(usb), StateError);
    EXPECT_EQ(test::run(repository.getSelectedInputDevice()), usb);
}

TEST(AudioDeviceRepository, MuteFlagsStartMicMutedAndPublishChangesOnly)
{
    Rig rig;
    // Input starts muted and output unmuted; the input flag is awaited while the output flag
    // answers directly.
    EXPECT_TRUE(test::run(rig.repository.isInputMuted()));
    EXPECT_FALSE(rig.repository.isOutputMuted());

    std::vector<bool> micMuted;
    std::vector<bool> speakerMuted;
    auto b = rig.repository.isInputMutedStream().listen([&](const bool& m) { micMuted.push_back(m); });
    auto c = rig.repository.isOutputMutedStream().listen([&](const bool& m) { speakerMuted.push_back(m); });
    test::LogCapture log;

    rig.repository.setInputMuted(true); // unchanged: nothing published
    rig.repository.setInputMuted(false);
    rig.repository.setOutputMuted(true);
    ASSERT_TRUE(test::waitUntil([&] { return !micMuted.empty() && !speakerMuted.empty(); }));
    // Extra event pumping after the first values arrive lets any later stray publication show up
    // before comparing.
    test::processEvents();
    EXPECT_EQ(micMuted, (std::vector<bool>{false}));
    EXPECT_EQ(speakerMuted, (std::vector<bool>{true}));
    EXPECT_FALSE(test::run(rig.repository.isInputMuted()));
    EXPECT_TRUE(rig.repository.isOutputMuted());
    // Both input calls are logged, the unchanged one included, although only the change is
    // published.
    EXPECT_EQ(log.countLinesStartingWith("Setting input muted: "), 2);
    EXPECT_TRUE(log.contains("Setting input muted: false"));
    EXPECT_TRUE(log.contains("Setting output muted: true"));
}

// A stack that only lists in the background, and answers later: its listing on the caller's
// thread is not to be used.
class BackgroundOnlyDevices : public AudioDeviceEnumerator {
public:
    std::vector<MediaDeviceInfo> devices;
    // Counts asynchronous listings; the test expects one at init to cover both inputs and outputs.
    int listings = 0;
    std::vector<MediaDeviceInfo> enumerateDevices() override
    {
        // Throws so that any use of the blocking listing shows up as a logged failure.
        throw StateError("listed on the caller's thread");
    }
    QCoro::Task<std::vector<MediaDeviceInfo>> enumerateDevicesAsync() override
    {
        ++listings;
        // The short delay makes the listing finish only after the caller has yielded.
        co_await delay(std::chrono::milliseconds(1));
        std::vector<MediaDeviceInfo> listed = devices;
        co_return listed;
    }
};

TEST(AudioDeviceRepository, ListsWithoutHoldingUpTheCallerAndOnceForBothKindsAtInit)
{
    QTemporaryDir folder;
    auto listed = std::make_shared<BackgroundOnlyDevices>();
    listed->devices = {mic("usb", "USB"), speaker("default", "Speakers")};
    AudioDeviceRepositoryImpl repository(listed, std::make_shared<PreferencesStore>(folder.path().toStdString()));
    test::LogCapture log;

    test::run(repository.init());
    // The count is checked before getInputDevices, which may list again; one listing served both
    // kinds at init.
    EXPECT_EQ(listed->listings, 1);
    EXPECT_EQ(test::run(repository.getSelectedInputDevice()), input("usb", "USB"));
    EXPECT_EQ(test::run(repository.getSelectedOutputDevice()),
              AudioDevice::make("default", "Speakers", AudioDeviceType::output));
    EXPECT_EQ(test::run(repository.getInputDevices()), (std::vector<AudioDevice>{input("usb", "USB")}));
    // A Failed to get line would mean the throwing blocking path was used; the captured text is
    // printed if so.
    EXPECT_FALSE(log.contains("Failed to get")) << log.text();
}

} // namespace
} // namespace tandrel
