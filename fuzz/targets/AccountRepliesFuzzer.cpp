// The account service's replies: the first byte picks the call whose reader takes the rest (sign-in
// and sign-up, look-up, display-name update, token refresh, or the body of a refusal).
// A refusal always maps to an error code of the sign-in error table's form, and a lifetime that is
// read can be added to the clock's reading.

#include "FuzzSupport.h"

#include "api/http/HttpClient.h"
#include "core/account/AuthServiceError.h"
#include "core/account/IdentityToolkitClient.h"

#include <chrono>

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

namespace {

void checkCode(const std::string& code, std::string_view input)
{
    bool plain = !code.empty();
    for (const char c : code)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    require(plain, "a refusal's code is not a plain error code", input);
}

void checkTokens(const AccountTokens& tokens, std::string_view input)
{
    using namespace std::chrono;
    const auto room = duration_cast<seconds>(system_clock::time_point::max() - system_clock::now());
    require(tokens.expiresIn >= seconds(0) && tokens.expiresIn <= room,
            "a token lifetime that cannot be added to the clock", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int call = data[0] % 5;
    const auto text = fuzz::textOf(data + 1, size - 1);

    if (call == 4) {
        // A 4xx reply's body is read as it came, without the client's checks.
        checkCode(refusalCodeOfReplyBody(text), text);
        return 0;
    }

    // A success reply passes the HTTP client's nesting check and parse, then must be an object.
    if (!refusalsAllowed([&] { json::checkBounds(text, {}, "POST /fuzz"); }))
        return 0;
    Json reply;
    if (!fuzz::parseJson(text, reply) || !reply.is_object())
        return 0;
    try {
        switch (call) {
        case 0: checkTokens(readSignInReply(reply), text); break;
        case 1: (void)readLookupReply(reply); break;
        case 2:
            if (const auto tokens = readUpdateReply(reply))
                checkTokens(*tokens, text);
            break;
        case 3: checkTokens(readRefreshReply(reply), text); break;
        }
    } catch (const AuthServiceError& error) {
        checkCode(error.code(), text);
    } catch (const AppError&) {
    } catch (const Json::exception&) {
    }
    return 0;
}
