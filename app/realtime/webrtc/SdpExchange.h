#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <string>

namespace tandrel::realtime {

struct SdpExchangeLimits {
    // The whole exchange, from the request to the last byte of the answer.
    std::chrono::milliseconds timeout{15000};
    std::size_t maxAnswerBytes = 256 * 1024;
};

// Raises ArgumentError unless the url is http(s) with a host, plain http only to loopback.
void checkOfferAddress(const std::string& url);

// The service's reply as the exchange takes it: status 200 or 201, a body within the cap and an SDP
// description with media. Gives the answer's text; raises AppError otherwise (FormatError when the
// body is not SDP).
std::string acceptSdpAnswer(int status, std::string body, std::size_t maxAnswerBytes);

// POSTs an SDP offer as "application/sdp" with the bearer credential and returns the answer's
// text. Only 200 and 201 count; a status outside them, a silent service, an answer above the cap
// or one that is not an SDP description raises AppError (TimeoutError for the silence). The
// credential is never part of a message.
QCoro::Task<std::string> postSdpOffer(std::string url, std::string token, std::string offerSdp,
                                      SdpExchangeLimits limits);

} // namespace tandrel::realtime
