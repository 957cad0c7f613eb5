/*
 * Turns a failed reply's HTTP status or Qt network error into log text.
 */
#include "core/http/ReplyFailure.h"

#include <QMetaEnum>

namespace tandrel {

std::string replyFailureText(int status, QNetworkReply::NetworkError error)
{
    // A status of 0 means no HTTP answer arrived; 404, for example, gives "HTTP 404".
    if (status != 0)
        return "HTTP " + std::to_string(status);
    // The enum's key name, such as "HostNotFoundError", names the failure without the request's
    // address.
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? name : "network error";
}

} // namespace tandrel
