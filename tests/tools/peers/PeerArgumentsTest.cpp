/*
 * PeerArguments is built by chaining number and flag calls, each binding an option name to a
 * caller's variable; read then parses argc/argv into those variables and returns whether the whole
 * line was accepted. The cases check accepted lines and their values, and lines that are refused:
 * out-of-range, malformed, missing or repeated values, unknown options, and a flag given a value.
 * readPortArgument is the port-only shortcut.
 */
#include "peers/PeerArguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tandrel::peers::PeerArguments;
using tandrel::peers::readPortArgument;

namespace {

// The defaults stand for what an empty line leaves untouched, and operator== lets a whole case be
// compared at once.
struct Options {
    std::uint16_t port = 4318;
    int status = 200;
    std::optional<int> retryAfter;
    bool neverAnswer = false;
    bool operator==(const Options&) const = default;
};

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    bool reads;
    Options expected;
};

// Gives gtest the case name to print instead of the struct's raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* out)
{
    *out << c.name;
}

class PeerArgumentsRead : public ::testing::TestWithParam<ArgumentsCase> {};

// The pointers point into the strings in args, so args must outlive argv and must not be resized
// after this call; the trailing nullptr matches main's argv.
std::vector<char*> argvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

TEST_P(PeerArgumentsRead, TakesKnownOptionsWithNumbersInRange)
{
    auto args = GetParam().args;
    // A program name is put first because read counts argv[0] in argc.
    args.insert(args.begin(), "peer");
    auto argv = argvOf(args);
    Options options;
    const bool read = PeerArguments("peer")
                          .number("--port", "N", options.port)
                          .number("--status", "CODE", options.status)
                          .number("--retry-after", "SECONDS", options.retryAfter)
                          .flag("--never-answer", options.neverAnswer)
                          .read(static_cast<int>(args.size()), argv.data());
    EXPECT_EQ(read, GetParam().reads);
    // Values are compared only when reading succeeded, because a refused line may leave options
    // partly written.
    if (read) {
        EXPECT_TRUE(options == GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PeerArgumentsRead,
    ::testing::Values(ArgumentsCase{"none", {}, true, {}},
                      ArgumentsCase{"all", {"--port", "0", "--status", "429", "--retry-after", "7", "--never-answer"},
                                    true, {0, 429, 7, true}},
                      ArgumentsCase{"lastWins", {"--port", "1", "--port", "65535"}, true, {65535, 200, {}, false}},
                      ArgumentsCase{"portTooLarge", {"--port", "65536"}, false, {}},
                      ArgumentsCase{"negativePort", {"--port", "-1"}, false, {}},
                      ArgumentsCase{"notANumber", {"--status", "5xx"}, false, {}},
                      ArgumentsCase{"valueMissing", {"--status"}, false, {}},
                      ArgumentsCase{"unknown", {"--verbose"}, false, {}},
                      ArgumentsCase{"flagWithValue", {"--never-answer", "1"}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeerArguments, PortAloneIsTheDefaultLine)
{
    std::vector<std::string> args{"peer", "--port", "8080"};
    auto argv = argvOf(args);
    EXPECT_EQ(readPortArgument(3, argv.data(), "peer"), std::optional<std::uint16_t>(8080));
    // With only the program name, the result is port 0, not the Options default of 4318.
    EXPECT_EQ(readPortArgument(1, argv.data(), "peer"), std::optional<std::uint16_t>(0));
    args = {"peer", "--status", "1"};
    argv = argvOf(args);
    // readPortArgument knows no --status, so the line is refused.
    EXPECT_FALSE(readPortArgument(3, argv.data(), "peer"));
}
