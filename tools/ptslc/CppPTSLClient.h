#pragma once

#include "ptslc/ClientConfig.h"
#include "ptslc/CppPTSLRequest.h"
#include "ptslc/CppPTSLResponse.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace PTSLC_CPP {

// The client side of the PTSL link. Each request ends in exactly one response: the host's
// answer, or, when none arrives (host unreachable, deadline passed), a response with status
// NoResponseReceived whose error JSON names the cause. A host that is slow to take the
// connection (busy, stalled) is waited for within the request's deadline; one that refuses it
// fails the request at once.
//
// Overrides for tests, read at construction: TANDREL_PTSL_ADDRESS ("127.0.0.1:45678") and
// TANDREL_PTSL_DEADLINE_MS (a positive number of milliseconds, at most kMaxDeadline; any other
// text is ignored with a message on standard error).
class CppPTSLClient {
public:
    using CompletionCallback = std::function<void(const CppPTSLResponse&)>;

    explicit CppPTSLClient(const ClientConfig& config);
    virtual ~CppPTSLClient();

    CppPTSLClient(const CppPTSLClient&) = delete;
    CppPTSLClient& operator=(const CppPTSLClient&) = delete;

    // Asks the host to start the DAW; false when it cannot (or cannot be asked).
    virtual bool LaunchProTools();

    // The deadline starts with this call. The callback, when given, runs before the future is
    // ready.
    std::future<CppPTSLResponse> SendRequest(CppPTSLRequest request, CompletionCallback onComplete);

    std::string GetSessionId() const;
    void SetSessionId(std::string sessionId);

    const std::string& GetAddress() const;
    std::chrono::milliseconds GetDeadline() const;

private:
    struct Link;
    // Shared with requests under way, so they finish safely even when the client goes first.
    std::shared_ptr<Link> m_link;
};

} // namespace PTSLC_CPP
