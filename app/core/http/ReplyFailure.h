#pragma once

#include <QNetworkReply>

#include <string>

namespace tandrel {

// What a failed reply is called in the log: "HTTP <status>" when the server answered, else the
// error's name. Never Qt's error text, which carries the address and with it any key in the query.
std::string replyFailureText(int status, QNetworkReply::NetworkError error);

} // namespace tandrel
