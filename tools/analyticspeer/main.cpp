// Google Analytics' collection endpoint on 127.0.0.1 for runs by hand: prints each request's
// events, and what breaks the protocol's rules, as one JSON line. Run the program with
// TANDREL_ANALYTICS_URL=<the printed address> and the same app id and secret to send it events.
//   analyticspeer --app-id ID --secret SECRET [--port N]
#include "AnalyticsPeer.h"

#include "peers/PeerArguments.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::uint16_t port = 0;
    std::string appId;
    std::string secret;
    const bool read = tandrel::peers::PeerArguments("analyticspeer")
                          .number("--port", "N", port)
                          .text("--app-id", "ID", appId)
                          .text("--secret", "SECRET", secret)
                          .read(argc, argv);
    if (!read || appId.empty() || secret.empty()) {
        std::cerr << "analyticspeer --app-id ID --secret SECRET [--port N]\n";
        return 2;
    }
    try {
        tandrel::analyticspeer::AnalyticsPeer peer(appId, secret, port);
        peer.onHit([](const tandrel::analyticspeer::ReceivedHit& hit) {
            tandrel::Json line = tandrel::Json::object();
            line["events"] = hit.json.is_object() ? hit.json.value("events", tandrel::Json::array()) : tandrel::Json::array();
            line["problems"] = hit.problems;
            std::cout << tandrel::json::dumpSafe(line) << '\n';
            std::cout.flush();
        });
        std::cerr << "URL " << peer.url() << '\n';
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
