// osascript stand-in for machines without AppleScript: finds which of our scripts it was given
// by its marker line, "-- tandrel-script: <file name>", and runs it against the DAW simulator,
// which says what to print and how to exit.
//
//   osascript [-e statement]... [-l language] [-s flags] [-i] [--] [programfile] [argument ...]
//
// The simulator's control address comes from TANDREL_DAWSIM_CONTROL, else TANDREL_PTSL_ADDRESS,
// else 127.0.0.1:31416.

#include "dawsim_control.grpc.pb.h"
#include "ptslc/Deadline.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Compared against the start of each trimmed line; a marker line with no name after it is skipped
// and the search goes on.
constexpr std::string_view kMarker = "-- tandrel-script:";

// scriptText is either the program file's bytes or the -e statements joined by newlines; args are
// the operands after it.
struct Invocation {
    std::string scriptText;
    std::vector<std::string> args;
};

// An unset variable and one set to the empty string both give "", so the address fallbacks treat
// them alike.
std::string envText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Strips only spaces, tabs and carriage returns; the carriage return matters because getline keeps
// the '\r' of CRLF lines. All-blank text gives an empty view.
std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Returns the first named marker; for example "  -- tandrel-script: export.scpt \r" gives
// "export.scpt".
std::optional<std::string> markerName(const std::string& script)
{
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string_view text = trim(line);
        if (text.substr(0, kMarker.size()) == kMarker) {
            const std::string_view name = trim(text.substr(kMarker.size()));
            if (!name.empty())
                return std::string(name);
        }
    }
    return std::nullopt;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "osascript: %s\n", message.c_str());
    return 1;
}

// Options end at "--" or at the first operand. With any -e, no file is read and that operand is
// already an argument: "-e a -e b x y" gives scriptText "a\nb\n" and args {x, y}. Without -e,
// "f.scpt x" reads f.scpt and gives args {x}.
std::optional<Invocation> parse(int argc, char** argv, std::string& error)
{
    Invocation invocation;
    std::vector<std::string> statements;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // The values of -l and -s are consumed and ignored; only -e values are kept.
        if (arg == "-e" || arg == "-l" || arg == "-s") {
            if (i + 1 >= argc) {
                error = "option " + std::string(arg) + " needs a value";
                return std::nullopt;
            }
            if (arg == "-e")
                statements.emplace_back(argv[i + 1]);
            ++i;
        } else if (arg == "-i") {
            continue;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else {
            // Option parsing ends here, so anything after the program file, dashes included, is
            // passed as an argument.
            break;
        }
    }
    if (statements.empty()) {
        if (i >= argc) {
            error = "no script given";
            return std::nullopt;
        }
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            error = std::string("cannot read ") + argv[i];
            return std::nullopt;
        }
        invocation.scriptText.assign(std::istreambuf_iterator<char>(file), {});
        ++i;
    } else {
        for (const auto& statement : statements)
            invocation.scriptText += statement + "\n";
    }
    for (; i < argc; ++i)
        invocation.args.emplace_back(argv[i]);
    return invocation;
}

// Read like the PTSL client reads it, so a huge value is clamped instead of overflowing now() + limit.
std::chrono::milliseconds callLimit()
{
    const auto reading = PTSLC_CPP::readDeadlineText(envText("TANDREL_PTSL_DEADLINE_MS"));
    // A bad value is only reported; the call still goes ahead with the clamped or default limit.
    if (!reading.message.empty())
        std::fprintf(stderr, "osascript: %s\n", reading.message.c_str());
    return reading.deadline.value_or(PTSLC_CPP::kDefaultDeadline);
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto invocation = parse(argc, argv, error);
    if (!invocation)
        return fail(error);
    const auto name = markerName(invocation->scriptText);
    if (!name)
        return fail("the script has no \"-- tandrel-script: <name>\" line");

    std::string address = envText("TANDREL_DAWSIM_CONTROL");
    if (address.empty())
        address = envText("TANDREL_PTSL_ADDRESS");
    if (address.empty())
        address = "127.0.0.1:31416";

    grpc::ChannelArguments arguments;
    // Keeps proxy settings in the environment from routing the call to the local simulator through
    // a proxy.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    auto stub = tandrel::dawsim::wire::DawSimControl::NewStub(
        grpc::CreateCustomChannel(address, grpc::InsecureChannelCredentials(), arguments));

    tandrel::dawsim::wire::RunScriptRequest request;
    request.set_name(*name);
    for (const auto& arg : invocation->args)
        request.add_args(arg);
    tandrel::dawsim::wire::ScriptAnswer answer;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + callLimit());
    const grpc::Status status = stub->RunScript(&context, request, &answer);
    if (!status.ok())
        return fail("the DAW simulator at " + address + " did not run " + *name + ": "
                    + status.error_message());

    // The simulator's output is written byte for byte, and fflush(nullptr) flushes every stream
    // before returning.
    std::fwrite(answer.stdout_text().data(), 1, answer.stdout_text().size(), stdout);
    std::fwrite(answer.stderr_text().data(), 1, answer.stderr_text().size(), stderr);
    std::fflush(nullptr);
    const int code = answer.exit_code();
    // A process exit status holds only 8 bits, so codes outside 0..255 become 1; otherwise 256
    // would read as 0, which means success.
    return code < 0 || code > 255 ? 1 : code;
}
