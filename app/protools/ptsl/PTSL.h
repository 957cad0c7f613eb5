#pragma once

#include "protools/ptsl/PTSLCommandResponse.h"

#include <cstdint>
#include <string>

namespace tandrel::ptsl {

// The bridge to Pro Tools' scripting interface. All calls are synchronous and come from the
// event loop; a request holds the loop until Pro Tools answers.
class PTSL {
public:
    virtual ~PTSL() = default;

    // The one process-wide bridge (a PTSLImpl unless a test has put another in its place).
    static PTSL& instance();

    // Lets tests put a fake bridge in place of the native one; nullptr restores the native one.
    // The caller keeps ownership and must restore before the fake goes away.
    static void setInstanceForTesting(PTSL* bridge);

    // True when the bridge is ready; never raises. Once true, later calls return at once.
    virtual bool init() = 0;

    // Sends one request and waits for its answer. Raises "PTSL is not initialized." before a
    // successful init, and a FormatError when an answer text is not UTF-8.
    virtual PTSLCommandResponse sendRequest(std::int32_t commandId, const std::string& requestBody) = 0;

    // The vendor client's session id. Raises "PTSL is not initialized." before a successful init.
    virtual std::string getSessionId() = 0;
};

} // namespace tandrel::ptsl
