#include "PrivateKeyring.h"

#include "support/PrivateHome.h"
#include "support/TestSupport.h"
#include "support/desktop/VirtualDesktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>

namespace tandrel::test {

namespace {

constexpr auto kSecretService = "org.freedesktop.secrets";

// A session bus that only carries messages: no service files, so nothing is started on demand
// (gnome-keyring's own service file would start one with the machine's home).
QByteArray busConfiguration(const QString& socket)
{
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:path=")
           + socket.toUtf8()
           + QByteArrayLiteral("</listen>\n  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                               "  </policy>\n</busconfig>\n");
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

std::unique_ptr<PrivateKeyring> PrivateKeyring::start(std::string* whyNot)
{
    auto fail = [&](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return std::unique_ptr<PrivateKeyring>();
    };
    if (!VirtualDesktop::installed("dbus-daemon"))
        return fail("dbus-daemon is not installed (package dbus)");
    if (!VirtualDesktop::installed("gnome-keyring-daemon"))
        return fail("gnome-keyring-daemon is not installed (package gnome-keyring)");

    std::unique_ptr<PrivateKeyring> keyring(new PrivateKeyring);
    const QString root = keyring->m_root.path();
    if (!keyring->m_root.isValid())
        return fail("no temporary folder for the keyring");

    // Both daemons see only the temporary home, and no display to put a prompt on.
    auto environment = QProcessEnvironment::systemEnvironment();
    usePrivateHome(root, environment);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"})
        environment.remove(QString::fromLatin1(name));

    QFile config(root + "/bus.conf");
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfiguration(root + "/runtime/bus")) < 0)
        return fail("the bus configuration could not be written");
    config.close();
    keyring->m_bus.setProcessEnvironment(environment);
    keyring->m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    keyring->m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                         QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                         QStringLiteral("--print-address")});
    if (!keyring->m_bus.waitForStarted(5000))
        return fail("dbus-daemon did not start");
    QByteArray printed;
    waitUntil([&] {
        printed += keyring->m_bus.readAllStandardOutput();
        return printed.contains('\n') || keyring->m_bus.state() == QProcess::NotRunning;
    }, std::chrono::seconds(10));
    keyring->m_address = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
    if (keyring->m_address.isEmpty())
        return fail("dbus-daemon gave no address: " + keyring->m_bus.readAllStandardError().toStdString());

    static std::atomic<int> made{0};
    keyring->m_connectionName = QStringLiteral("private-keyring-%1").arg(++made);
    if (!QDBusConnection::connectToBus(keyring->m_address, keyring->m_connectionName).isConnected())
        return fail("the private session bus does not answer");

    // The login keyring is made on first use and unlocked with the password on standard input.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring->m_address);
    keyring->m_keyring.setProcessEnvironment(environment);
    keyring->m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    keyring->m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                             {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring->m_keyring.waitForStarted(5000))
        return fail("gnome-keyring-daemon did not start");
    const QByteArray password = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    keyring->m_keyring.write(password);
    keyring->m_keyring.closeWriteChannel();
    const bool onBus = waitUntil([&] {
        return keyring->serviceOnBus() || keyring->m_keyring.state() == QProcess::NotRunning;
    }, std::chrono::seconds(10)) && keyring->serviceOnBus();
    if (!onBus)
        return fail("gnome-keyring-daemon did not come onto the bus: " + keyring->m_keyring.readAll().toStdString());
    return keyring;
}

PrivateKeyring::~PrivateKeyring()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    stop(m_keyring);
    stop(m_bus);
}

bool PrivateKeyring::serviceOnBus() const
{
    const QDBusConnection bus(m_connectionName);
    return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(kSecretService)).value();
}

QDBusMessage PrivateKeyring::call(const QString& path, const QString& interface, const QString& method,
                                  const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(kSecretService), path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection(m_connectionName).call(message, QDBus::Block, 5000);
}

std::optional<QList<QDBusObjectPath>> PrivateKeyring::search(const QMap<QString, QString>& attributes) const
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QDBusMessage reply = call(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                                    QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    // Unlocked items, then locked ones.
    QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    items += qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    return items;
}

std::optional<int> PrivateKeyring::itemsWith(const QMap<QString, QString>& attributes) const
{
    const auto items = search(attributes);
    return items ? std::optional<int>(int(items->size())) : std::nullopt;
}

std::optional<QByteArray> PrivateKeyring::secretWith(const QMap<QString, QString>& attributes) const
{
    const auto items = search(attributes);
    if (!items || items->size() != 1)
        return std::nullopt;
    // A session without transport encryption: the bus is the test's own.
    const QDBusMessage opened = call(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                                     QStringLiteral("OpenSession"),
                                     {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return std::nullopt;
    const auto session = opened.arguments().at(1).value<QDBusObjectPath>();
    const QDBusMessage got = call(items->front().path(), QStringLiteral("org.freedesktop.Secret.Item"),
                                  QStringLiteral("GetSecret"), {QVariant::fromValue(session)});
    if (got.type() != QDBusMessage::ReplyMessage || got.arguments().size() != 1)
        return std::nullopt;
    // (session, parameters, value, content type)
    const auto secret = got.arguments().at(0).value<QDBusArgument>();
    QDBusObjectPath from;
    QByteArray parameters, value;
    QString contentType;
    secret.beginStructure();
    secret >> from >> parameters >> value >> contentType;
    secret.endStructure();
    return value;
}

} // namespace tandrel::test
