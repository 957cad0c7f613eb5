// One PTSL request through the whole stack (binding -> ptsl library -> client -> gRPC ->
// simulator) against the same request sent straight over gRPC to the same simulator. Prints how
// much the stack adds on top of the wire.
//
// The direct call goes through gRPC's blocking unary call, as generated stubs do, but with the
// message encoded here: the ptsl library already registers the client's generated protocol code
// with the process-wide protobuf library, and registering it twice aborts the process.

#include "protools/ptsl/PTSLImpl.h"

#include "dawsim/DawSimProcess.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/byte_buffer.h>

#include <cstdio>
#include <future>
#include <thread>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sent as the PTSL command id in every benchmark, through the binding, the C interface and the
// hand-encoded message alike.
constexpr std::int32_t kHostReadyCheck = 13;
const std::string kBody = "{\n  \"is_host_ready\": false\n}";

// Built once by stack() and shared by all benchmarks. The simulator, the bridge, the dlopen handle
// and the raw channel all talk to the same simulator process.
struct Stack {
    std::unique_ptr<tandrel::dawsim::DawSimProcess> sim;
    std::unique_ptr<tandrel::ptsl::PTSLImpl> bridge;
    std::shared_ptr<grpc::Channel> channel;
    void* library = nullptr;
};

// Laid out as the record returned by the library's send_request. Fields are read in declaration
// order, so this order and these types must match the library.
struct NativeRecord {
    char* task_id;
    std::int32_t command_id;
    std::int32_t status;
    std::int32_t progress;
    char* response_body_json;
    char* response_error_json;
};

// Little-endian base-128 encoding: each byte carries 7 bits, and the high bit marks that more
// follow. For example, 300 gives 0x2C | 0x80 = 0xAC, then 300 >> 7 = 2 gives 0x02.
void appendVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// LinkRequest { command_id = 1; body = 3; }
std::string encodeLinkRequest(std::int32_t commandId, const std::string& body)
{
    std::string out;
    // A protobuf key is the field number shifted left by 3, OR'd with the wire type. So 0x08 is
    // field 1 as a varint, and 0x1A is field 3 length-delimited, with the length written before
    // the bytes.
    out.push_back(0x08);
    appendVarint(out, static_cast<std::uint64_t>(commandId));
    out.push_back(0x1A);
    appendVarint(out, body.size());
    out += body;
    return out;
}

// Advances at past the bytes it reads. It returns false if the input ends in mid-value or no end
// byte appears within 64 bits of shift. For example, 0x96 0x01 gives 0x16 | (1 << 7) = 150.
bool readVarint(const std::string& in, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// LinkResponse field 3, the status; -2 when the answer cannot be read.
std::int64_t statusOf(const std::string& in)
{
    std::size_t at = 0;
    // Stays 0 when field 3 is absent, matching protobuf's default for a missing scalar. A repeated
    // field 3 keeps its last value.
    std::int64_t status = 0;
    while (at < in.size()) {
        std::uint64_t key = 0;
        std::uint64_t value = 0;
        if (!readVarint(in, at, key))
            return -2;
        // Only varint fields (wire type 0) and length-delimited fields (wire type 2) are
        // understood. Fixed-width or group wire types make the answer unreadable.
        if ((key & 7) == 0) {
            if (!readVarint(in, at, value))
                return -2;
            if ((key >> 3) == 3)
                status = static_cast<std::int32_t>(value);
        } else if ((key & 7) == 2) {
            // Rejects a length that would run past the end before skipping the field's bytes.
            if (!readVarint(in, at, value) || at + value > in.size())
                return -2;
            at += value;
        } else {
            return -2;
        }
    }
    return status;
}

std::string bufferText(const grpc::ByteBuffer& buffer)
{
    std::vector<grpc::Slice> slices;
    std::string out;
    // A failed Dump yields an empty string. statusOf reads that as status 0, so directSend reports
    // failure.
    if (!buffer.Dump(&slices).ok())
        return out;
    for (const auto& slice : slices)
        out.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
    return out;
}

Stack& stack()
{
    // The initializer runs on the first call only. If it throws, C++ retries the initialization on
    // the next call.
    static Stack instance = [] {
        Stack s;
        s.sim = std::make_unique<tandrel::dawsim::DawSimProcess>();
        s.sim->exportAddress();
        const char* overridePath = std::getenv("TANDREL_PTSL_LIBRARY");
        // A non-empty TANDREL_PTSL_LIBRARY overrides the built-in path. An empty value counts as
        // unset.
        const std::string libraryPath = overridePath && *overridePath ? overridePath : TANDREL_PTSL_LIBRARY_FILE;
        s.bridge = std::make_unique<tandrel::ptsl::PTSLImpl>(libraryPath);
        if (!s.bridge->init())
            throw std::runtime_error("the ptsl library did not initialise");
        // Opens the same library file the bridge loaded, only to get a handle for dlsym in
        // BM_LibraryCInterface.
        s.library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        grpc::ChannelArguments arguments;
        // Disabling the proxy keeps proxy settings in the environment from routing the channel to
        // the simulator through an HTTP proxy.
        arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
        s.channel = grpc::CreateCustomChannel(s.sim->address(), grpc::InsecureChannelCredentials(), arguments);
        return s;
    }();
    return instance;
}

void BM_WholeStack(benchmark::State& state)
{
    auto& bridge = *stack().bridge;
    for (auto _ : state) {
        auto response = bridge.sendRequest(kHostReadyCheck, kBody);
        benchmark::DoNotOptimize(response);
        if (response.status != tandrel::ptsl::CommandStatusType::Completed)
            state.SkipWithError("the host did not complete the request");
    }
}
// Real time is reported because each request waits on the simulator process rather than using this
// process's CPU.
BENCHMARK(BM_WholeStack)->UseRealTime();

// The library's C interface called directly, without the binding.
void BM_LibraryCInterface(benchmark::State& state)
{
    using SendFn = NativeRecord* (*)(std::int32_t, char*);
    using FreeFn = void (*)(NativeRecord*);
    auto* sendRequest = reinterpret_cast<SendFn>(dlsym(stack().library, "send_request"));
    auto* freeResponse = reinterpret_cast<FreeFn>(dlsym(stack().library, "free_response"));
    if (!sendRequest || !freeResponse) {
        state.SkipWithError("the ptsl library lacks send_request or free_response");
        return;
    }
    // send_request takes a non-const char*, so the body is copied into a mutable string instead of
    // passing kBody's data.
    std::string body = kBody;
    for (auto _ : state) {
        NativeRecord* record = sendRequest(kHostReadyCheck, body.data());
        // The status is read before the record is handed back to free_response. Only status 3
        // counts as success.
        const bool completed = record->status == 3;
        freeResponse(record);
        if (!completed)
            state.SkipWithError("the host did not complete the request");
    }
}
BENCHMARK(BM_LibraryCInterface)->UseRealTime();

bool directSend(const std::shared_ptr<grpc::Channel>& channel, const grpc::internal::RpcMethod& send,
                const std::string& wire)
{
    grpc::Slice slice(wire);
    grpc::ByteBuffer request(&slice, 1);
    grpc::ByteBuffer response;
    // A fresh ClientContext per call, since gRPC allows one call per context. The 30-second
    // deadline stops a stalled simulator from blocking forever.
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    const auto status = grpc::internal::BlockingUnaryCall<grpc::ByteBuffer, grpc::ByteBuffer>(
        channel.get(), send, &context, request, &response);
    return status.ok() && statusOf(bufferText(response)) == 3;
}

void BM_DirectGrpc(benchmark::State& state)
{
    const auto& channel = stack().channel;
    const grpc::internal::RpcMethod send("/tandrel.ptsllink.PtslLink/Send", grpc::internal::RpcMethod::NORMAL_RPC,
                                         channel);
    // The method and the wire bytes are prepared once, so the loop times only the call and the
    // decoding of its answer.
    const std::string wire = encodeLinkRequest(kHostReadyCheck, kBody);
    for (auto _ : state) {
        if (!directSend(channel, send, wire))
            state.SkipWithError("the host did not complete the request");
    }
}
BENCHMARK(BM_DirectGrpc)->UseRealTime();

// The same direct call made on a new thread per request and awaited through a future, as the
// client stand-in sends: shows how much of the stack's cost that hand-off is.
void BM_DirectGrpcOnNewThread(benchmark::State& state)
{
    const auto& channel = stack().channel;
    const grpc::internal::RpcMethod send("/tandrel.ptsllink.PtslLink/Send", grpc::internal::RpcMethod::NORMAL_RPC,
                                         channel);
    const std::string wire = encodeLinkRequest(kHostReadyCheck, kBody);
    for (auto _ : state) {
        std::promise<bool> done;
        auto result = done.get_future();
        // The thread refers to the iteration's locals. result.get() blocks until set_value has
        // run, so the iteration cannot end before the value is set.
        std::thread([&channel, &send, &wire, &done] { done.set_value(directSend(channel, send, wire)); }).detach();
        if (!result.get())
            state.SkipWithError("the host did not complete the request");
    }
}
BENCHMARK(BM_DirectGrpcOnNewThread)->UseRealTime();

// The binding over a library that answers at once (no client, no wire): what the binding costs.
void BM_BindingOnly(benchmark::State& state)
{
    // Static, so the bridge is constructed once, but init() runs each time the benchmark function
    // is entered.
    static tandrel::ptsl::PTSLImpl bridge{TANDREL_ECHO_PTSL_LIBRARY_FILE};
    if (!bridge.init()) {
        state.SkipWithError("the echo library did not initialise");
        return;
    }
    for (auto _ : state) {
        auto response = bridge.sendRequest(kHostReadyCheck, kBody);
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(BM_BindingOnly)->UseRealTime();

// Keeps each benchmark's time per request so the overhead can be printed at the end.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark; without, the single run does.
        for (const auto& run : runs) {
            if (run.error_occurred)
                continue;
            const auto name = run.run_name.function_name;
            // Keyed by function name only. A later run of the same function overwrites an earlier
            // one.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_median[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                m_single[name] = run.GetAdjustedRealTime();
        }
        // Rebuilt on every call. Single-run times come first, and a median, where present,
        // replaces them.
        m_realTime = m_single;
        for (const auto& [name, time] : m_median)
            m_realTime[name] = time;
        ConsoleReporter::ReportRuns(runs);
    }

    void printOverhead() const
    {
        const auto stackTime = m_realTime.find("BM_WholeStack");
        const auto libraryTime = m_realTime.find("BM_LibraryCInterface");
        const auto wireTime = m_realTime.find("BM_DirectGrpc");
        // The whole stack and the direct call are both required; the other two lines are optional.
        // A wire time of zero or less would make the ratio meaningless.
        if (stackTime == m_realTime.end() || wireTime == m_realTime.end() || wireTime->second <= 0)
            return;
        // For example, 120 against 100 gives (1.2 − 1) × 100 = 20 %. Dividing by 1000 assumes
        // these benchmarks keep the default nanosecond unit.
        const double overhead = (stackTime->second / wireTime->second - 1.0) * 100.0;
        std::printf("Whole stack vs direct gRPC: %.1f us vs %.1f us per request, overhead %.1f %% (target <= 20 %%)\n",
                    stackTime->second / 1000.0, wireTime->second / 1000.0, overhead);
        if (libraryTime != m_realTime.end())
            std::printf("  the C interface alone (library, client, wire): %.1f us per request\n",
                        libraryTime->second / 1000.0);
        if (const auto binding = m_realTime.find("BM_BindingOnly"); binding != m_realTime.end())
            std::printf("  the binding alone (over a library that answers at once): %.2f us per request\n",
                        binding->second / 1000.0);
    }

private:
    std::map<std::string, double> m_single;
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_realTime;
};

} // namespace

int main(int argc, char** argv)
{
    // Flags are parsed before stack(), so unknown arguments return 1 without starting the
    // simulator.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    stack(); // start the simulator before timing anything
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printOverhead();
    benchmark::Shutdown();
    // Ends the simulator while main is still running rather than leaving it to static destruction.
    stack().sim.reset();
    return 0;
}
