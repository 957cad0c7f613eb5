// The stand-in PTSL client against the DAW simulator: a host that stalls and comes back, and
// the deadline it reads from its environment.

#include "dawsim/DawSimProcess.h"
#include "ptslc/CppPTSLClient.h"
#include "ptslc/Deadline.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tandrel::test {
namespace {

using dawsim::DawSimProcess;
using PTSLC_CPP::CommandId;
using PTSLC_CPP::CommandStatusType;
using PTSLC_CPP::CppPTSLResponse;
using namespace std::chrono_literals;

// The simulator this process started: the launcher keeps its id to itself, so it is found as
// the one child of this process that runs the simulator.
pid_t simulatorPid()
{
    // Drives the client against a DAW simulator process started per test, covering requests sent
    // while the host is frozen and the deadline the client settles on. The simulator is found by
    // scanning /proc for this process's one dawsim child, and Stall freezes it with SIGSTOP until
    // end() or destruction sends SIGCONT. SetUp clears both environment variables before starting
    // the simulator, so a client reads the deadline only from its config unless a test sets the
    // variable. The deadline rules are checked twice: once on the text reader alone and once
    // through a client's GetDeadline.
    std::vector<pid_t> found;
    // Throws rather than returning a guess, so a test never stops some other process.
    DIR* proc = ::opendir("/proc");
    if (!proc)
        throw std::runtime_error("cannot list /proc");
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        // Only the all-digit entries of /proc are processes; entries such as self or sys are
        // skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        long ppid = 0;
        // After the name come the state letter and the parent id, for example "1234 (dawsim) S
        // 999" gives state S and ppid 999; a line that does not parse is skipped.
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2)
            continue;
        // Matching both the name and the parent excludes simulators started by other processes.
        if (comm == "dawsim" && ppid == ::getpid())
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    ::closedir(proc);
    // Zero or several matches both throw, since either would make the stall target uncertain.
    if (found.size() != 1)
        throw std::runtime_error("expected one simulator child, found " + std::to_string(found.size()));
    return found.front();
}

// Reads the state letter two characters after the last ')', past the space; for "1234 (dawsim) T
// 999" that is T. A missing or short stat line gives '?'.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Stops the simulator as a host that hangs; it goes on when end() is called, at the latest when
// this object goes, so a failed test never leaves it stopped.
class Stall {
public:
    // Polls for up to 500 rounds of 10 ms, about 5 seconds, for state T; if the process never
    // shows as stopped, the constructor still returns.
    explicit Stall(pid_t pid)
        : m_pid(pid)
    {
        ::kill(m_pid, SIGSTOP);
        // The signal is asynchronous: only a stopped host makes this a stall.
        for (int i = 0; i < 500 && processState(m_pid) != 'T'; ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~Stall() { end(); }
    // Not copyable, so only one object holds the stop and sends the matching continue.
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

    // Sends SIGCONT at most once: after the first call m_pid is -1 and later calls, including the
    // destructor's, do nothing.
    void end()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

class PtslClient : public ::testing::Test {
protected:
    // The base class has no SetUp of its own to call here; a new simulator per test keeps one
    // test's stall from reaching the next.
    void SetUp() override
    {
        ::unsetenv("TANDREL_PTSL_ADDRESS");
        ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
        sim = std::make_unique<DawSimProcess>();
    }

    std::unique_ptr<PTSLC_CPP::CppPTSLClient> makeClient(std::int64_t deadlineMs) const
    {
        PTSLC_CPP::ClientConfig config;
        config.address = sim->address();
        config.deadlineMs = deadlineMs;
        return std::make_unique<PTSLC_CPP::CppPTSLClient>(config);
    }

    // Sends a HostReadyCheck with an empty JSON body and blocks on the future until the client
    // gives a response or its deadline ends.
    static CppPTSLResponse hostReadyCheck(PTSLC_CPP::CppPTSLClient& client)
    {
        return client.SendRequest({CommandId::HostReadyCheck, "{}"}, {}).get();
    }

    std::unique_ptr<DawSimProcess> sim;
};

TEST_F(PtslClient, ARequestMadeDuringAStallWaitsForTheHostAndTheNextOneSucceeds)
{
    // Whether or not the client was connected when the host stopped.
    for (const bool connectedFirst : {false, true}) {
        SCOPED_TRACE(connectedFirst ? "connected before the stall" : "first request in the stall");
        // A 20 s deadline is far longer than the 1 s stall, so a request that waits for the host
        // must complete.
        const auto client = makeClient(20000);
        if (connectedFirst) {
            ASSERT_EQ(hostReadyCheck(*client).GetStatus(), CommandStatusType::Completed);
        }

        Stall stall(simulatorPid());
        // The stall is ended from another thread because the main thread is blocked inside the
        // request; the stall object outlives the thread, which is joined before any check.
        std::thread resume([&stall] {
            std::this_thread::sleep_for(1s);
            stall.end();
        });
        const CppPTSLResponse during = hostReadyCheck(*client);
        resume.join();
        EXPECT_EQ(during.GetStatus(), CommandStatusType::Completed) << during.GetResponseErrorJson();

        const CppPTSLResponse after = hostReadyCheck(*client);
        EXPECT_EQ(after.GetStatus(), CommandStatusType::Completed) << after.GetResponseErrorJson();
    }
}

TEST_F(PtslClient, ARequestMadeDuringAStallEndsAtItsOwnDeadline)
{
    // A 600 ms deadline ends while the host is still stopped, so the request gives up on its own.
    const auto client = makeClient(600);
    Stall stall(simulatorPid());
    const CppPTSLResponse during = hostReadyCheck(*client);
    // Resumed before the checks so the simulator runs again even when an expectation fails.
    stall.end();
    EXPECT_EQ(during.GetStatus(), CommandStatusType::NoResponseReceived);
    EXPECT_EQ(nlohmann::json::parse(during.GetResponseErrorJson()),
              nlohmann::json({{"error", "No response from the PTSL host at " + sim->address()
                                            + " within 600 ms"}}));

    // A new client after the resume shows that the host answers again once it is running.
    const auto patient = makeClient(20000);
    EXPECT_EQ(hostReadyCheck(*patient).GetStatus(), CommandStatusType::Completed);
}

TEST(PtslDeadline, TextsAreReadClampedOrRefused)
{
    constexpr auto kMax = PTSLC_CPP::kMaxDeadline;
    struct Case {
        std::string text;
        std::optional<std::chrono::milliseconds> deadline;
        bool noted; // a message says what was done with the text
    };
    // Values from 1 up to kMaxDeadline are taken silently, larger values are clamped to it with a
    // message, and zero, negatives and anything other than plain digits are refused with a
    // message. Only the empty text gives no deadline and no message.
    const std::vector<Case> cases{
        {"120", 120ms, false},
        {"1", 1ms, false},
        {std::to_string(kMax.count()), kMax, false},
        {std::to_string(kMax.count() + 1), kMax, true},
        {"9300000000000", kMax, true},
        {"9223372036854775807", kMax, true},
        {"99999999999999999999999", kMax, true},
        {"0", std::nullopt, true},
        {"-5", std::nullopt, true},
        {"-9223372036854775808", std::nullopt, true},
        {"-99999999999999999999999", std::nullopt, true},
        {"soon", std::nullopt, true},
        {"12ms", std::nullopt, true},
        {" 12", std::nullopt, true},
        {"12 ", std::nullopt, true},
        {"+12", std::nullopt, true},
        {"1.5", std::nullopt, true},
        {"0x10", std::nullopt, true},
        {"-", std::nullopt, true},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const PTSLC_CPP::DeadlineReading reading = PTSLC_CPP::readDeadlineText(c.text);
        EXPECT_EQ(reading.deadline, c.deadline);
        EXPECT_EQ(!reading.message.empty(), c.noted) << reading.message;
        // Every message quotes the text it was given.
        if (c.noted) {
            EXPECT_NE(reading.message.find("\"" + c.text + "\""), std::string::npos) << reading.message;
        }
    }
}

TEST_F(PtslClient, TheDeadlineEnvironmentIsClampedOrFallsBackToTheConfig)
{
    struct Case {
        const char* text;
        std::int64_t configured;
        std::chrono::milliseconds expected;
    };
    // A valid environment value overrides the configured one and is clamped; an invalid or empty
    // value falls back to the configured value, and a configured 0 falls back to 30000 ms.
    const std::vector<Case> cases{
        {"9223372036854775807", 5000, PTSLC_CPP::kMaxDeadline},
        {"9300000000000", 0, PTSLC_CPP::kMaxDeadline},
        {"-1", 5000, 5000ms},
        {"0", 0, 30000ms},
        {"12ms", 5000, 5000ms},
        {"", 5000, 5000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Sets the variable only for this iteration; the client reads it when it is constructed.
        tandrel::test::ScopedEnvironment env("TANDREL_PTSL_DEADLINE_MS", std::string(c.text));
        const auto client = makeClient(c.configured);
        EXPECT_EQ(client->GetDeadline(), c.expected);
        // A far deadline is still a deadline in the future: the request is answered.
        EXPECT_EQ(hostReadyCheck(*client).GetStatus(), CommandStatusType::Completed);
    }
}

TEST_F(PtslClient, AConfiguredDeadlineIsClampedToo)
{
    // The configured value is clamped like the environment text: INT64_MAX becomes kMaxDeadline
    // and a negative value becomes the 30000 ms default.
    EXPECT_EQ(makeClient(INT64_MAX)->GetDeadline(), PTSLC_CPP::kMaxDeadline);
    EXPECT_EQ(makeClient(-7)->GetDeadline(), 30000ms);
    const auto client = makeClient(INT64_MAX);
    // The largest deadline still lets the request complete rather than ending it at once.
    EXPECT_EQ(hostReadyCheck(*client).GetStatus(), CommandStatusType::Completed);
}

} // namespace
} // namespace tandrel::test
