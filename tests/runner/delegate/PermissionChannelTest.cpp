/*
 * Tests the permission method channel. Each Machine points the program's paths at a temporary
 * home, creates or leaves out its Documents folder, launches an AppDelegate with a fake device
 * list, and sends calls through a MethodChannel named "app_permission_channel". The parameterised
 * suite checks the reply object: "success" or "fail" for each requested name the channel knows,
 * and no key for unknown names, with a duplicate name giving a single key. The other tests check
 * that other method names and malformed arguments throw MethodNotImplementedError, that a
 * microphone found only by asynchronous listing still counts, and that a call after the delegate
 * is destroyed throws MissingPluginError.
 */
#include "AppDelegate.h"
#include "core/async/Delay.h"
#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"
#include "core/platform/MethodChannel.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::runner;

namespace {

class FakeInputDevices : public AudioDeviceEnumerator {
public:
    explicit FakeInputDevices(bool present) : m_present(present) {}
    std::vector<MediaDeviceInfo> enumerateDevices() override
    {
        // An output device is always listed, so a machine without a microphone still returns a
        // non-empty listing; only the "audioinput" entry tells the two apart.
        std::vector<MediaDeviceInfo> listing{{"alsa_output.pci", "Speakers", "audiooutput"}};
        if (m_present)
            listing.push_back({"alsa_input.usb", "USB Mic", "audioinput"});
        return listing;
    }

private:
    bool m_present;
};

// Turns off startDawSimulator so that launching the delegate in these tests does not also launch
// the DAW simulator.
RunnerOptions withoutSimulator()
{
    RunnerOptions options;
    options.startDawSimulator = false;
    return options;
}

// The program's delegate after launch, on a machine with or without a microphone and a
// Documents folder; the application side calls the channel as it would.
struct Machine {
    QTemporaryDir home;
    std::unique_ptr<AppDelegate> delegate;

    Machine(bool microphone, bool documents)
    {
        const std::string folder = home.path().toStdString() + "/Documents";
        if (documents)
            QDir().mkpath(QString::fromStdString(folder));
        // Set before the delegate is built so everything it constructs sees the temporary home;
        // the documents path is given even when the folder was not made, so "noDocuments" asks
        // about a missing folder at a known place.
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = folder});
        delegate = std::make_unique<AppDelegate>(withoutSimulator(), std::make_shared<FakeInputDevices>(microphone));
        delegate->applicationDidFinishLaunching();
    }
    ~Machine() { AppPaths::clearOverrides(); }

    Json request(const std::string& method, const Json& arguments)
    {
        // A fresh channel object under the same name per call: the answer comes from whatever
        // handler is registered for that name, which is why destroying the delegate leaves nobody
        // to answer. test::run waits for the reply, and errors surface as exceptions that
        // EXPECT_THROW can catch.
        MethodChannel channel("app_permission_channel");
        return test::run(channel.invokeMethod(method, arguments));
    }
};

struct PermissionCase {
    const char* name;
    bool microphone;
    bool documents;
    // The "permissions" array sent; reply is the whole object expected back.
    Json names;
    Json reply;
};

// Lets gtest print a failing case by its name instead of the struct's raw bytes.
void PrintTo(const PermissionCase& c, std::ostream* out)
{
    *out << c.name;
}

class PermissionChannelTest : public ::testing::TestWithParam<PermissionCase> {};

const Json allThree = Json::array({"microphone", "documentsDirectory", "accessibility"});

} // namespace

TEST_P(PermissionChannelTest, RepliesOneVerdictPerKnownName)
{
    const auto& c = GetParam();
    Machine machine(c.microphone, c.documents);
    EXPECT_EQ(machine.request("requestPermissions", Json{{"permissions", c.names}}), c.reply);
}

// Worked cases: "accessibility" fails even with microphone and Documents present; ["camera"] alone
// gives {}; ["camera", "microphone", "contacts"] gives only {"microphone": "success"};
// ["documentsDirectory", "documentsDirectory"] gives one key.
INSTANTIATE_TEST_SUITE_P(
    Requests, PermissionChannelTest,
    ::testing::Values(
        PermissionCase{"empty", true, true, Json::array(), Json::object()},
        PermissionCase{"camera", true, true, Json::array({"camera"}), Json::object()},
        PermissionCase{"allGranted", true, true, allThree,
                       Json{{"microphone", "success"}, {"documentsDirectory", "success"}, {"accessibility", "fail"}}},
        PermissionCase{"noDevice", false, true, allThree,
                       Json{{"microphone", "fail"}, {"documentsDirectory", "success"}, {"accessibility", "fail"}}},
        PermissionCase{"noDocuments", true, false, allThree,
                       Json{{"microphone", "success"}, {"documentsDirectory", "fail"}, {"accessibility", "fail"}}},
        PermissionCase{"nothing", false, false, allThree,
                       Json{{"microphone", "fail"}, {"documentsDirectory", "fail"}, {"accessibility", "fail"}}},
        PermissionCase{"unknownBesideKnown", true, true, Json::array({"camera", "microphone", "contacts"}),
                       Json{{"microphone", "success"}}},
        PermissionCase{"twice", false, true, Json::array({"documentsDirectory", "documentsDirectory"}),
                       Json{{"documentsDirectory", "success"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A near-miss name ("requestPermission"), an unrelated one and the empty name are all refused,
// even with well-formed arguments.
TEST(PermissionChannel, AnotherMethodIsNotImplemented)
{
    Machine machine(true, true);
    for (const char* method : {"requestPermission", "requestCamera", ""})
        EXPECT_THROW(machine.request(method, Json{{"permissions", allThree}}), MethodNotImplementedError) << method;
}

TEST(PermissionChannel, ArgumentsOfTheWrongShapeAreNotImplemented)
{
    Machine machine(true, true);
    // Null, a bare array, an empty object, a misspelled key, a string instead of an array, an
    // array holding a number and an object instead of an array: each must be refused outright
    // rather than answered in part.
    const Json shapes[] = {
        Json(),
        Json::array({"microphone"}),
        Json::object(),
        Json{{"permission", allThree}},
        Json{{"permissions", "microphone"}},
        Json{{"permissions", Json::array({"microphone", 1})}},
        Json{{"permissions", Json::object({{"microphone", true}})}},
    };
    for (const auto& arguments : shapes)
        EXPECT_THROW(machine.request("requestPermissions", arguments), MethodNotImplementedError) << arguments.dump();
}

namespace {
// Lists only in the background, and answers later, as GStreamer's device monitor does.
class BackgroundInputDevices : public AudioDeviceEnumerator {
public:
    // Throws so that any use of the synchronous listing fails the test; only the asynchronous
    // path, after a delay, reports the microphone.
    std::vector<MediaDeviceInfo> enumerateDevices() override { throw StateError("listed on the caller's thread"); }
    QCoro::Task<std::vector<MediaDeviceInfo>> enumerateDevicesAsync() override
    {
        co_await delay(std::chrono::milliseconds(1));
        co_return std::vector<MediaDeviceInfo>{{"alsa_input.usb", "USB Mic", "audioinput"}};
    }
};
} // namespace

TEST(PermissionChannel, TheMicrophoneIsCheckedWithoutHoldingUpTheCaller)
{
    QTemporaryDir home;
    const std::string folder = home.path().toStdString() + "/Documents";
    QDir().mkpath(QString::fromStdString(folder));
    // Built directly, without the delegate or AppPaths: the documents folder comes from the lambda
    // instead.
    PermissionChannel channel(std::make_shared<BackgroundInputDevices>(), [folder] { return folder; });
    const Json reply = test::run(channel.handleMethodCall("requestPermissions", Json{{"permissions", allThree}}));
    EXPECT_EQ(reply, (Json{{"microphone", "success"}, {"documentsDirectory", "success"}, {"accessibility", "fail"}}));
}

TEST(PermissionChannel, NobodyAnswersOnceTheDelegateIsGone)
{
    Machine machine(true, true);
    machine.delegate.reset();
    EXPECT_THROW(machine.request("requestPermissions", Json{{"permissions", allThree}}), MissingPluginError);
}
