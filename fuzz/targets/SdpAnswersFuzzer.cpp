// The voice transport's check of the service's SDP answer: the first byte picks the reply's status,
// the rest is its body. Only a 200 or 201 reply within the cap that reads as an SDP description
// with media is taken, and then as it came.

#include "FuzzSupport.h"

#include "realtime/webrtc/GstSupport.h"
#include "realtime/webrtc/SdpExchange.h"

#include <array>

using namespace tandrel;
using namespace tandrel::realtime;
using fuzz::refusalsAllowed;
using fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gst::ensureInitialised();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::array statuses{200, 201, 204, 400, 500};
    const int status = statuses[data[0] % statuses.size()];
    const std::string body(fuzz::textOf(data + 1, size - 1));
    // A small cap now and then, so that answers above it are seen.
    const std::size_t cap = data[0] >= 128 ? 64 : SdpExchangeLimits{}.maxAnswerBytes;

    std::string answer;
    if (!refusalsAllowed([&] { answer = acceptSdpAnswer(status, body, cap); }))
        return 0;
    require(status == 200 || status == 201, "an answer is taken from a reply with another status", body);
    require(body.size() <= cap, "an answer above the cap is taken", body);
    require(answer == body, "the answer taken is not the reply's body", body);
    require(answer.rfind("v=0", 0) == 0, "an answer that does not start with the protocol version is taken", body);
    return 0;
}
