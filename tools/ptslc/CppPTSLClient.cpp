#include "ptslc/CppPTSLClient.h"

#include "ptslc/Deadline.h"

#include "ptsl_link.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

namespace PTSLC_CPP {

namespace {

constexpr std::string_view kDefaultAddress = "127.0.0.1:31416";

std::string envText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::chrono::milliseconds chooseDeadline(std::int64_t configured)
{
    const DeadlineReading fromEnv = readDeadlineText(envText("TANDREL_PTSL_DEADLINE_MS"));
    // This stand-in has no log of its own; a deadline it will not take must not pass unsaid.
    if (!fromEnv.message.empty())
        std::fprintf(stderr, "PTSL client: %s\n", fromEnv.message.c_str());
    return fromEnv.deadline ? *fromEnv.deadline : boundDeadline(configured);
}

std::string chooseAddress(const std::string& configured)
{
    std::string fromEnv = envText("TANDREL_PTSL_ADDRESS");
    if (!fromEnv.empty())
        return fromEnv;
    return configured.empty() ? std::string(kDefaultAddress) : configured;
}

std::string errorJson(const std::string& message)
{
    return nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                   nlohmann::json::error_handler_t::replace);
}

std::string transportFailureText(const grpc::Status& status, const std::string& address,
                                 std::chrono::milliseconds deadline)
{
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        return "No response from the PTSL host at " + address + " within "
            + std::to_string(deadline.count()) + " ms";
    case grpc::StatusCode::UNAVAILABLE:
        return "Cannot reach the PTSL host at " + address + ": " + status.error_message();
    default:
        return "PTSL transport failed (code " + std::to_string(static_cast<int>(status.error_code()))
            + ") at " + address + ": " + status.error_message();
    }
}

// A completed registration carries the session id that later requests must present.
std::string sessionIdFromRegistration(const std::string& body)
{
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        const auto it = json.find("session_id");
        if (it != json.end() && it->is_string())
            return it->get<std::string>();
    }
    return {};
}

} // namespace

struct CppPTSLClient::Link {
    std::string address;
    std::chrono::milliseconds deadline;
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<tandrel::ptsllink::PtslLink::Stub> stub;

    mutable std::mutex sessionLock;
    std::string sessionId;

    std::string session() const
    {
        std::lock_guard guard(sessionLock);
        return sessionId;
    }

    void setSession(std::string id)
    {
        std::lock_guard guard(sessionLock);
        sessionId = std::move(id);
    }

    // `due` was fixed when the caller asked, so nothing done before the wire counts against the
    // host. The body moves into the wire message: a large body is not copied again.
    CppPTSLResponse send(CppPTSLRequest request, std::chrono::system_clock::time_point due)
    {
        const CommandId commandId = request.GetCommandId();
        tandrel::ptsllink::LinkRequest wire;
        wire.set_command_id(static_cast<std::int32_t>(commandId));
        wire.set_session_id(session());
        wire.set_body(request.TakeRequestBodyJson());

        grpc::ClientContext context;
        context.set_deadline(due);
        tandrel::ptsllink::LinkResponse answer;
        const grpc::Status status = stub->Send(&context, wire, &answer);
        if (!status.ok())
            return CppPTSLResponse({}, commandId, CommandStatusType::NoResponseReceived, 0, {},
                                   errorJson(transportFailureText(status, address, deadline)));

        const auto answered = static_cast<CommandStatusType>(answer.status());
        std::string error = std::move(*answer.mutable_error());
        // The host said it has no response but not why; the caller still gets a reason to show.
        if (answered == CommandStatusType::NoResponseReceived && error.empty())
            error = errorJson("The PTSL host at " + address
                              + " reported no response without giving a reason");
        CppPTSLResponse response(std::move(*answer.mutable_task_id()),
                                 static_cast<CommandId>(answer.command_id()), answered,
                                 answer.progress(), std::move(*answer.mutable_body()),
                                 std::move(error));
        if (commandId == CommandId::RegisterConnection
            && response.GetStatus() == CommandStatusType::Completed) {
            std::string id = sessionIdFromRegistration(response.GetResponseBodyJson());
            if (!id.empty())
                setSession(std::move(id));
        }
        return response;
    }

    bool launchHost()
    {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + deadline);
        tandrel::ptsllink::LaunchReply reply;
        const grpc::Status status = stub->LaunchHost(&context, {}, &reply);
        return status.ok() && reply.launched();
    }
};

CppPTSLClient::CppPTSLClient(const ClientConfig& config)
    : m_link(std::make_shared<Link>())
{
    m_link->address = chooseAddress(config.address);
    m_link->deadline = chooseDeadline(config.deadlineMs);

    grpc::ChannelArguments arguments;
    // The host is local: never go through a proxy, and retry a refused connection soon, since
    // the host may start well after the client.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 200);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    // gRPC reads the "minimum backoff" as the time a connection attempt is given. A host that
    // stalls accepts the connection but answers late; cutting the attempt short would fail every
    // request at once until the next attempt, long after the host is back. Requests are not
    // made to wait for a host that refuses: their deadline bounds the wait for one still connecting.
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 20000);
    // Clip and track lists of large sessions run to several megabytes.
    arguments.SetMaxReceiveMessageSize(256 * 1024 * 1024);
    m_link->channel = grpc::CreateCustomChannel(m_link->address, grpc::InsecureChannelCredentials(),
                                                arguments);
    m_link->stub = tandrel::ptsllink::PtslLink::NewStub(m_link->channel);
}

CppPTSLClient::~CppPTSLClient() = default;

bool CppPTSLClient::LaunchProTools()
{
    return m_link->launchHost();
}

std::future<CppPTSLResponse> CppPTSLClient::SendRequest(CppPTSLRequest request,
                                                        CompletionCallback onComplete)
{
    // The deadline runs from this call, whatever happens to the request before it is sent.
    const auto due = std::chrono::system_clock::now() + m_link->deadline;
    std::promise<CppPTSLResponse> promise;
    std::future<CppPTSLResponse> result = promise.get_future();
    const CommandId commandId = request.GetCommandId();
    CppPTSLResponse response;
    try {
        response = m_link->send(std::move(request), due);
    } catch (const std::exception& e) {
        response = CppPTSLResponse({}, commandId, CommandStatusType::NoResponseReceived, 0, {},
                                   errorJson(std::string("PTSL request failed: ") + e.what()));
    }
    if (onComplete) {
        try {
            onComplete(response);
        } catch (...) {
            // A caller's callback must not take the response away from the future.
        }
    }
    // Every caller waits on the future at once, so the send runs here: a thread per request
    // would cost more than the request itself. The deadline still bounds the wait.
    promise.set_value(std::move(response));
    return result;
}

std::string CppPTSLClient::GetSessionId() const
{
    return m_link->session();
}

void CppPTSLClient::SetSessionId(std::string sessionId)
{
    m_link->setSession(std::move(sessionId));
}

const std::string& CppPTSLClient::GetAddress() const
{
    return m_link->address;
}

std::chrono::milliseconds CppPTSLClient::GetDeadline() const
{
    return m_link->deadline;
}

} // namespace PTSLC_CPP
