#include "AuthEmulatorProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <array>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace tandrel::authemulator {

namespace {

QString sourceDir()
{
    const QByteArray fromEnv = qgetenv("TANDREL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TANDREL_DEFAULT_SOURCE_DIR) : QString::fromLocal8Bit(fromEnv);
}

// The emulator's entry script for the node on PATH, or why there is none. Asked once: the PATH of
// a test program does not change while it runs.
struct Installation {
    QString script;
    std::string whyNot;
};

Installation findInstallation()
{
    // emulator-folder.sh holds the one rule of which release runs on which Node.js, and runs the
    // node once, so a node that cannot start is found here and not after the emulator's bound.
    QProcess ask;
    ask.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/tools/authemulator/emulator-folder.sh")});
    if (!ask.waitForFinished(60000)) {
        ask.kill();
        ask.waitForFinished(5000);
        return {{}, "tools/authemulator/emulator-folder.sh did not answer (is bash installed?)"};
    }
    if (ask.exitStatus() != QProcess::NormalExit || ask.exitCode() != 0) {
        const std::string said = QString::fromLocal8Bit(ask.readAllStandardError()).trimmed().toStdString();
        return {{}, said.empty() ? "the auth emulator cannot run on this machine's Node.js" : said};
    }
    const QString folder = QString::fromLocal8Bit(ask.readAllStandardOutput()).trimmed();
    const QString script = folder + QStringLiteral("/node_modules/firebase-tools/lib/bin/firebase.js");
    if (!QFile::exists(script))
        return {{}, "the auth emulator is not installed in " + folder.toStdString()
                        + ": run scripts/install-deps.sh (it runs npm ci there)"};
    return {script, {}};
}

const Installation& installation()
{
    static const Installation found = findInstallation();
    return found;
}

// Ports of its own every time, held together so that they differ: two runs on one machine (a
// developer's and CI's) must never find each other's emulator ready on the usual port and wipe
// each other's accounts, nor collide on the hub's and the logging server's fixed defaults.
std::array<std::uint16_t, 3> pickPorts()
{
    std::array<QTcpServer, 3> probes;
    std::array<std::uint16_t, 3> ports{};
    for (std::size_t i = 0; i < probes.size(); ++i) {
        if (!probes[i].listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free port on 127.0.0.1 for the auth emulator");
        ports[i] = static_cast<std::uint16_t>(probes[i].serverPort());
    }
    return ports;
}

// One request to the emulator, waited for on a local loop; the status, or 0 when none came. A
// request body goes as the administrator's JSON ("owner" is the emulator's administrator token).
int exchange(const QString& method, const QString& url, QByteArray* body = nullptr, const QJsonObject* send = nullptr)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(5000);
    QByteArray payload;
    if (send) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer owner");
        payload = QJsonDocument(*send).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* reply = send ? network.sendCustomRequest(request, method.toLatin1(), payload)
                                : network.sendCustomRequest(request, method.toLatin1());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body)
        *body = reply->readAll();
    reply->deleteLater();
    return status;
}

} // namespace

std::optional<std::string> AuthEmulatorProcess::unavailableReason()
{
    if (installation().script.isEmpty())
        return installation().whyNot;
    return std::nullopt;
}

AuthEmulatorProcess::AuthEmulatorProcess()
{
    if (auto reason = unavailableReason())
        throw std::runtime_error(*reason);
    if (!home_.isValid())
        throw std::runtime_error("no temporary folder for the auth emulator");
    const auto [authPort, hubPort, loggingPort] = pickPorts();
    port_ = authPort;

    // Every listener on 127.0.0.1, on a free port; no UI.
    QJsonObject emulators{
        {"auth", QJsonObject{{"host", "127.0.0.1"}, {"port", port_}}},
        {"hub", QJsonObject{{"host", "127.0.0.1"}, {"port", hubPort}}},
        {"logging", QJsonObject{{"host", "127.0.0.1"}, {"port", loggingPort}}},
        {"ui", QJsonObject{{"enabled", false}}},
    };
    QFile config(home_.filePath(QStringLiteral("firebase.json")));
    if (!config.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the auth emulator's configuration");
    config.write(QJsonDocument(QJsonObject{{"emulators", emulators}}).toJson());
    config.close();

    // Its configuration store, caches, hub locator and debug log all go to the temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CI"), QStringLiteral("true"));
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("TMPDIR"), home_.path());

    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setWorkingDirectory(home_.path());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(home_.filePath(QStringLiteral("emulator.log")));
    // The emulator ends with the test program, even when that one is killed.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGINT); });
    process_->start(QStandardPaths::findExecutable(QStringLiteral("node")),
                    {installation().script, QStringLiteral("emulators:start"), QStringLiteral("--only"),
                     QStringLiteral("auth"), QStringLiteral("--project"), QString::fromLatin1(projectId)});
    if (!process_->waitForStarted(10000))
        throw std::runtime_error("the auth emulator did not start");

    // The release for Node.js 18 spends some 25 s of CPU compiling its API schema before it is
    // ready; a machine busy with a build stretches that several times.
    QDeadlineTimer deadline(240000);
    // Ready counts only while our own process runs: an answer on the port from anyone else's
    // emulator is not ours.
    while (!ready() || process_->state() != QProcess::Running) {
        if (process_->state() == QProcess::NotRunning || deadline.hasExpired()) {
            QFile log(home_.filePath(QStringLiteral("emulator.log")));
            log.open(QIODevice::ReadOnly);
            const std::string tail = log.readAll().right(2000).toStdString();
            stop();
            throw std::runtime_error("the auth emulator did not become ready:\n" + tail);
        }
        QEventLoop wait;
        QTimer::singleShot(250, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

AuthEmulatorProcess::~AuthEmulatorProcess()
{
    stop();
}

std::string AuthEmulatorProcess::hostAndPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

bool AuthEmulatorProcess::ready()
{
    QByteArray body;
    if (exchange(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:%1/").arg(port_), &body) != 200)
        return false;
    const QJsonObject status = QJsonDocument::fromJson(body).object();
    return status.value(QStringLiteral("authEmulator")).toObject().value(QStringLiteral("ready")).toBool();
}

void AuthEmulatorProcess::wipeAccounts()
{
    const int status =
        exchange(QStringLiteral("DELETE"),
                 QStringLiteral("http://127.0.0.1:%1/emulator/v1/projects/%2/accounts").arg(port_).arg(projectId));
    if (status != 200)
        throw std::runtime_error("the auth emulator did not wipe its accounts (status " + std::to_string(status) + ")");
}

void AuthEmulatorProcess::administer(const char* call, const QJsonObject& body, const char* what)
{
    const int status = exchange(
        QStringLiteral("POST"),
        QStringLiteral("http://127.0.0.1:%1/identitytoolkit.googleapis.com/v1/projects/%2/accounts:%3")
            .arg(port_)
            .arg(projectId)
            .arg(QLatin1String(call)),
        nullptr, &body);
    if (status != 200)
        throw std::runtime_error(std::string("the auth emulator did not ") + what + " the account (status "
                                 + std::to_string(status) + ")");
}

void AuthEmulatorProcess::disableAccount(const std::string& uid)
{
    administer("update", QJsonObject{{"localId", QString::fromStdString(uid)}, {"disableUser", true}}, "disable");
}

void AuthEmulatorProcess::deleteAccount(const std::string& uid)
{
    administer("delete", QJsonObject{{"localId", QString::fromStdString(uid)}}, "delete");
}

void AuthEmulatorProcess::stop()
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process_->processId()), SIGINT);
    if (!process_->waitForFinished(15000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

} // namespace tandrel::authemulator
