// The bridge binding through the real bridge library and client against the DAW simulator, and
// against a fake library for what the real one never does.

#include "core/errors/AppError.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PTSLImpl.h"
#include "protools/ptsl/PTSL_RC.h"

#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"
#include "dawsim/DawSimProcess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tandrel;
using namespace tandrel::ptsl;
using dawsim::DawSimProcess;
using dawsim::SimAnswer;

// The command id sent by every request in these tests; simulator answers are injected under it,
// and each response must carry it back as its commandId.
constexpr std::int32_t kGetSessionName = 42;

// The real bridge library sits in the test binary folder in a framework layout, the same suffix
// that defaultLibraryPath is checked to end with below.
std::string bridgeLibrary()
{
    return test::binDir() + "/ptsl.framework/ptsl";
}

// Runs call and returns the what() text of any std::exception it throws, so tests can compare
// exact messages; a normal return gives "(nothing raised)", and other exception types pass
// through.
template <class F>
std::string errorOf(F&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing raised)";
}

// Each test gets a fresh simulator process and a bridge that is already initialised against it.
class PTSLImplSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<DawSimProcess>();
        // The simulator's address is exported before init runs, so the bridge's first connection
        // finds a running host.
        sim->exportAddress();
        // A fatal assertion in SetUp skips the test body, so no test runs against a bridge that
        // failed to start.
        ASSERT_TRUE(bridge.init());
    }

    // Declared before bridge, so members are destroyed in reverse order and the bridge is torn
    // down while the simulator is still alive.
    std::unique_ptr<DawSimProcess> sim;
    PTSLImpl bridge{bridgeLibrary()};
};

TEST_F(PTSLImplSimulatorTest, ASecondInitAnswersTrue)
{
    // A second init on a working bridge reports success again instead of failing or reconnecting
    // visibly.
    EXPECT_TRUE(bridge.init());
    EXPECT_TRUE(bridge.isInitialized());
}

TEST_F(PTSLImplSimulatorTest, TheBodyReachesTheHostUnchanged)
{
    // The cases are an empty body, a minimal object, escaped quotes with non-ASCII and emoji text,
    // and 100002 bytes of mostly leading spaces; each must arrive byte for byte.
    const std::vector<std::string> bodies = {
        "", "{}", "{\n  \"session_name\": \"Größe \\\"x\\\" 🎚️\"\n}", std::string(100000, ' ') + "{}"};
    for (const auto& body : bodies) {
        // One answer is injected per iteration so that every send gets its own reply.
        sim->inject(kGetSessionName, {SimAnswer{}});
        bridge.sendRequest(kGetSessionName, body);
        const auto log = sim->requestLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().commandId, kGetSessionName);
        EXPECT_EQ(log.back().body, body);
    }
}

TEST_F(PTSLImplSimulatorTest, EveryStatusCodeIsReadAndUnknownCodesAreFailures)
{
    // Codes -1 to 7 map one to one onto statuses, and 9, which lies outside that range, must read
    // as Failed rather than raise an error.
    const std::vector<std::pair<std::int32_t, CommandStatusType>> table = {
        {-1, CommandStatusType::NoResponseReceived},
        {0, CommandStatusType::Queued},
        {1, CommandStatusType::Pending},
        {2, CommandStatusType::InProgress},
        {3, CommandStatusType::Completed},
        {4, CommandStatusType::Failed},
        {5, CommandStatusType::WaitingForUserInput},
        {6, CommandStatusType::CompletedWithBadResponse},
        {7, CommandStatusType::FailedWithBadErrorResponse},
        {9, CommandStatusType::Failed},
    };
    for (const auto& [code, expected] : table) {
        SimAnswer answer;
        answer.status = code;
        // Only codes 0 to 2 carry a task id, so code 1 sends "task-1" and all others send ""; the
        // response must repeat whatever was sent.
        answer.taskId = code >= 0 && code <= 2 ? "task-" + std::to_string(code) : "";
        sim->inject(kGetSessionName, {answer});
        const auto response = bridge.sendRequest(kGetSessionName, "");
        EXPECT_EQ(response.status, expected) << code;
        EXPECT_EQ(response.taskId, answer.taskId) << code;
    }
}

TEST_F(PTSLImplSimulatorTest, ProgressAndTextsArriveAsTheHostSentThem)
{
    struct Case {
        std::int32_t progress;
        std::string taskId;
        std::string body;
        std::string error;
    };
    // Progress of -5 and 150 lies outside 0 to 100 and must come back unclamped; texts include
    // non-ASCII, a non-object body and an error record.
    const std::vector<Case> cases = {
        {-5, "", "", ""},
        {150, "t-1", "{\"session_name\":\"Größe 🎚️\"}", ""},
        {0, "", "", "{\"command_error_type\":\"PT_UnknownError\"}"},
        {100, "", "[1,2,3]", ""},
    };
    for (const auto& c : cases) {
        SimAnswer answer;
        // Status 4 reads as Failed by the table above, so body and error texts must still be
        // delivered on a failed command.
        answer.status = 4;
        answer.progress = c.progress;
        answer.taskId = c.taskId;
        answer.body = c.body;
        answer.error = c.error;
        sim->inject(kGetSessionName, {answer});
        const auto response = bridge.sendRequest(kGetSessionName, "");
        EXPECT_EQ(response.progress, c.progress);
        EXPECT_EQ(response.taskId, c.taskId);
        EXPECT_EQ(response.responseBodyJson, c.body);
        EXPECT_EQ(response.responseErrorJson, c.error);
        EXPECT_EQ(response.commandId, kGetSessionName);
    }
}

TEST_F(PTSLImplSimulatorTest, TheSessionIdIsTheClients)
{
    const auto first = bridge.getSessionId();
    EXPECT_EQ(bridge.getSessionId(), first);
}

TEST_F(PTSLImplSimulatorTest, ABodyWithANulCharacterIsRefusedBeforeSending)
{
    const auto before = sim->requestLog().size();
    // The length 12 is passed explicitly so the string keeps the NUL and the "y\"}" after it; an
    // unchanged log size shows nothing reached the host.
    EXPECT_THROW(bridge.sendRequest(kGetSessionName, std::string("{\"a\":\"x\0y\"}", 12)), ArgumentError);
    EXPECT_EQ(sim->requestLog().size(), before);
}

TEST(PTSLImplTest, NothingIsSentBeforeInit)
{
    PTSLImpl bridge{bridgeLibrary()};
    // Without init, both calls throw with this exact text instead of touching the library.
    EXPECT_EQ(errorOf([&] { bridge.sendRequest(kGetSessionName, ""); }), "PTSL is not initialized.");
    EXPECT_EQ(errorOf([&] { bridge.getSessionId(); }), "PTSL is not initialized.");
}

TEST(PTSLImplTest, AMissingLibraryFileLeavesTheBridgeUninitialised)
{
    // The folder does not exist, so loading fails; a second init fails the same way and the bridge
    // stays unusable.
    PTSLImpl bridge{test::binDir() + "/no-such-folder/ptsl.framework/ptsl"};
    EXPECT_FALSE(bridge.init());
    EXPECT_FALSE(bridge.isInitialized());
    EXPECT_FALSE(bridge.init()); // tried again, fails again
    EXPECT_EQ(errorOf([&] { bridge.sendRequest(kGetSessionName, "{}"); }), "PTSL is not initialized.");
}

TEST(PTSLImplTest, TheLibraryIsFoundBesideTheProgramUnlessOverridden)
{
    ::unsetenv("TANDREL_PTSL_LIBRARY");
    // With the variable unset, the path must be absolute, built from the program's folder and not
    // the working directory.
    const auto beside = PTSLImpl::defaultLibraryPath();
    EXPECT_TRUE(beside.ends_with("/ptsl.framework/ptsl")) << beside;
    EXPECT_EQ(beside.front(), '/') << "resolved against the program's folder, not the working directory";

    ::setenv("TANDREL_PTSL_LIBRARY", "/opt/elsewhere/ptsl", 1);
    // The variable is used as given, and it is unset afterwards so later tests see the default
    // again.
    EXPECT_EQ(PTSLImpl::defaultLibraryPath(), "/opt/elsewhere/ptsl");
    ::unsetenv("TANDREL_PTSL_LIBRARY");
}

TEST(PTSLImplTest, TheSharedInstanceIsOneObject)
{
    EXPECT_EQ(&PTSLImpl::instance(), &PTSLImpl::instance());
    // PTSL::instance must return that same object seen through its base class.
    EXPECT_EQ(&PTSL::instance(), static_cast<PTSL*>(&PTSLImpl::instance()));
}

TEST(PTSLImplTest, ResultCodesOutsideTheTableAreRefused)
{
    // Only 0, 5 and 6 are checked: the first two convert, and 6 raises with the value in its
    // message.
    EXPECT_EQ(PTSL_RCExtension::fromValue(0), PTSL_RC::PTSL_RC_SUCCESS);
    EXPECT_EQ(PTSL_RCExtension::fromValue(5), PTSL_RC::PTSL_RC_GENERIC_ERROR);
    EXPECT_EQ(errorOf([] { PTSL_RCExtension::fromValue(6); }), "Unknown value for PTSL_RC: 6");
    EXPECT_EQ(toString(PTSL_RC::PTSL_RC_SDK_ERROR), "PTSL_RC.PTSL_RC_SDK_ERROR");
}

TEST(PTSLImplTest, TheResponseHasItsTextForm)
{
    // Fields are given in the order taskId, commandId, status, progress, body, error, the same
    // order as the text form; the empty error prints nothing after its colon.
    PTSLCommandResponse response{"t", 42, CommandStatusType::Completed, 100, "{}", ""};
    EXPECT_EQ(response.toString(), "PTSLCommandResponse(taskId: t, commandId: 42, status: "
                                   "CommandStatusType.Completed, progress: 100, responseBodyJson: {}, "
                                   "responseErrorJson: )");
}

// ---- against the fake library ----

int freedRecords()
{
    // RTLD_NOLOAD returns a handle only if a bridge already loaded the fake library, so this never
    // loads it; it gives -1 when the library or symbol is absent, and dlclose releases the
    // reference dlopen took.
    void* library = dlopen(FAKE_PTSL_FULL, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return -1;
    const auto* counter = static_cast<int*>(dlsym(library, "fake_ptsl_freed_records"));
    const int value = counter ? *counter : -1;
    dlclose(library);
    return value;
}

const char* lastBodyRead()
{
    // The same lookup as freedRecords, returning the body pointer the fake library last read, or
    // nullptr.
    void* library = dlopen(FAKE_PTSL_FULL, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    const auto* last = static_cast<const char**>(dlsym(library, "fake_ptsl_last_body"));
    const char* value = last ? *last : nullptr;
    dlclose(library);
    return value;
}

TEST(PTSLImplFakeLibraryTest, InitFailsForEveryCodeButSuccess)
{
    // Every nonzero result code in the list must make init return false and leave session calls
    // refused.
    for (const char* code : {"1", "2", "4", "5", "6", "4294967295"}) {
        // The variable is set only for this iteration's scope.
        tandrel::test::ScopedEnvironment env("FAKE_PTSL_INIT_RESULT", code);
        PTSLImpl bridge{FAKE_PTSL_FULL};
        EXPECT_FALSE(bridge.init()) << code;
        EXPECT_EQ(errorOf([&] { bridge.getSessionId(); }), "PTSL is not initialized.");
    }
    PTSLImpl bridge{FAKE_PTSL_FULL};
    // With no result code set, init succeeds and the fake library's session id comes through.
    EXPECT_TRUE(bridge.init());
    EXPECT_EQ(bridge.getSessionId(), "fake-session");
}

TEST(PTSLImplFakeLibraryTest, AMissingFunctionFailsAtItsFirstCall)
{
    PTSLImpl bridge{FAKE_PTSL_INIT_ONLY};
    // Init needs only the init function, so a library without the others loads; each missing
    // function raises StateError at its first call.
    ASSERT_TRUE(bridge.init());
    EXPECT_THROW(bridge.sendRequest(kGetSessionName, "{}"), StateError);
    EXPECT_THROW(bridge.getSessionId(), StateError);
}

TEST(PTSLImplFakeLibraryTest, ATextThatIsNotUtf8IsAFormatErrorAndTheRecordIsStillGivenBack)
{
    PTSLImpl bridge{FAKE_PTSL_FULL};
    ASSERT_TRUE(bridge.init());
    tandrel::test::ScopedEnvironment env("FAKE_PTSL_RESPONSE", "bad-utf8");
    // The freed-record count is read on both sides of the failing call: the FormatError path must
    // still hand back exactly one record.
    const int before = freedRecords();
    EXPECT_THROW(bridge.sendRequest(kGetSessionName, "{}"), FormatError);
    EXPECT_EQ(freedRecords(), before + 1);
}

TEST(PTSLImplFakeLibraryTest, NullRecordsAndTextsDoNotCrash)
{
    PTSLImpl bridge{FAKE_PTSL_FULL};
    ASSERT_TRUE(bridge.init());
    {
        tandrel::test::ScopedEnvironment env("FAKE_PTSL_RESPONSE", "null-texts");
        // Null text fields become empty strings while the status is still read.
        const auto response = bridge.sendRequest(kGetSessionName, "{}");
        EXPECT_EQ(response.taskId, "");
        EXPECT_EQ(response.responseBodyJson, "");
        EXPECT_EQ(response.status, CommandStatusType::Completed);
    }
    {
        tandrel::test::ScopedEnvironment env("FAKE_PTSL_RESPONSE", "null");
        // A null response record raises an AppError instead of being dereferenced.
        EXPECT_THROW(bridge.sendRequest(kGetSessionName, "{}"), AppError);
    }
}

TEST(PTSLImplFakeLibraryTest, AnEmptyBodyIsSentAsAnEmptyCText)
{
    PTSLImpl bridge{FAKE_PTSL_FULL};
    ASSERT_TRUE(bridge.init());
    // An empty body goes out as an empty C string and comes back as "", and a short object
    // round-trips unchanged.
    EXPECT_EQ(bridge.sendRequest(kGetSessionName, "").responseBodyJson, "");
    EXPECT_EQ(bridge.sendRequest(kGetSessionName, "{\"a\":1}").responseBodyJson, "{\"a\":1}");
}

TEST(PTSLImplFakeLibraryTest, TheLibraryReadsTheBodyWhereItIsWithoutACopy)
{
    PTSLImpl bridge{FAKE_PTSL_FULL};
    ASSERT_TRUE(bridge.init());
    // For an empty body and a 2000002-byte body, the pointer the library read must equal
    // body.c_str(), showing the text is handed over in place.
    for (const std::string& body : {std::string(), std::string(2'000'000, ' ') + "{}"}) {
        EXPECT_TRUE(bridge.sendRequest(kGetSessionName, body).responseBodyJson == body);
        EXPECT_EQ(static_cast<const void*>(lastBodyRead()), static_cast<const void*>(body.c_str()));
    }
}

} // namespace
