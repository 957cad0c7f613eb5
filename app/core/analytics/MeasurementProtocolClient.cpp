#include "core/analytics/MeasurementProtocolClient.h"

#include "core/analytics/MeasurementLimits.h"
#include "core/log/LogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include <random>

namespace tandrel {

MeasurementProtocolOptions MeasurementProtocolOptions::fromEnvironment()
{
    MeasurementProtocolOptions options;
    if (qEnvironmentVariableIsSet("TANDREL_ANALYTICS_URL"))
        options.url = qEnvironmentVariable("TANDREL_ANALYTICS_URL").toStdString();
    options.firebaseAppId = qEnvironmentVariable("TANDREL_ANALYTICS_FIREBASE_APP_ID").toStdString();
    options.apiSecret = qEnvironmentVariable("TANDREL_ANALYTICS_API_SECRET").toStdString();
    return options;
}

MeasurementProtocolClient::MeasurementProtocolClient(MeasurementProtocolOptions options, std::string appInstanceId)
    : options_(std::move(options)), appInstanceId_(std::move(appInstanceId)),
      network_(std::make_unique<QNetworkAccessManager>())
{
}

MeasurementProtocolClient::~MeasurementProtocolClient() = default;

bool MeasurementProtocolClient::send(const std::string& name, const Json& parameters,
                                     const std::optional<std::string>& userId)
{
    Json event = Json::object();
    event["name"] = name;
    event["params"] = parameters;
    Json body = Json::object();
    body["app_instance_id"] = appInstanceId_;
    if (userId && !userId->empty())
        body["user_id"] = *userId;
    body["events"] = Json::array({std::move(event)});
    const std::string text = json::dumpSafe(body);
    if (const auto problem = measurement::requestProblem(text)) {
        LogService::w("Analytics event " + name.substr(0, 60) + " refused: " + *problem);
        return false;
    }

    QUrl url(QString::fromStdString(options_.url));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("firebase_app_id"), QString::fromStdString(options_.firebaseAppId));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromStdString(options_.apiSecret));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    // The secret is in the address: it must not follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_->post(request, QByteArray::fromStdString(text));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, name] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status < 300)
            return;
        // The address carries the secret: only the status or the error's name is logged.
        const char* error = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        LogService::w("Analytics event " + name + " not sent ("
                      + (status != 0 ? "HTTP " + std::to_string(status) : std::string(error ? error : "network error"))
                      + ")");
    });
    return true;
}

std::string appInstanceIdAt(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QFile existing(file);
    if (existing.open(QIODevice::ReadOnly)) {
        const std::string id = existing.read(64).trimmed().toStdString();
        if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos)
            return id;
    }
    std::random_device random;
    std::string id;
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        id += digits[random() & 0xf];
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QByteArray::fromStdString(id + "\n"));
    else
        LogService::w("The analytics instance id could not be kept; a new one is made next time");
    return id;
}

} // namespace tandrel
